#pragma once
// The tile container as the layout engine sees it: its laid-out width and
// height, and the size-change notification that the engine (and a screen,
// before it) subscribes to. Handlers run in the order they subscribed.
#include <functional>
#include <vector>

class LayoutContainer {
public:
    LayoutContainer() = default;
    LayoutContainer(const LayoutContainer &) = delete;
    LayoutContainer &operator=(const LayoutContainer &) = delete;
    virtual ~LayoutContainer() = default;

    virtual double containerWidth() const = 0;
    virtual double containerHeight() const = 0;

    // `key` names the subscription for removal; one subscription per key.
    void addResizeHandler(const void *key, std::function<void()> handler);
    void removeResizeHandler(const void *key);
    bool hasResizeHandler(const void *key) const;

protected:
    // Implementations call this after every change of size.
    void notifyResized();

private:
    struct Handler {
        const void *key;
        std::function<void()> run;
    };
    std::vector<Handler> m_handlers;
};

// A container with no pixels, sized by hand (tests, benchmarks).
class LayoutArea : public LayoutContainer {
public:
    LayoutArea(double width = 0, double height = 0) : m_w(width), m_h(height) {}
    double containerWidth() const override { return m_w; }
    double containerHeight() const override { return m_h; }
    void setSize(double width, double height)
    {
        if (width == m_w && height == m_h)
            return;
        m_w = width, m_h = height;
        notifyResized();
    }

private:
    double m_w, m_h;
};
