#pragma once
// The zoom of a page image shown outside a running exhibit (the browser's
// preview and the saved-exhibit viewer): fitted to the area, or at its
// natural pixel size under a scale that is the same on both axes.
//
// A pinch step with factor f is measured against the page's laid-out width
// (its width before the scale): it is ignored when that width times f is
// kMaxPinchWidth or more, or kMinPinchWidth or less. The scale already
// applied does not enter the test, so repeated steps can go beyond these
// widths; a scale is never taken outside (0, kMaxScale] nor from a factor
// that is no finite positive number.
class PageZoom {
public:
    static constexpr double kMaxPinchWidth = 16000;
    static constexpr double kMinPinchWidth = 300;
    static constexpr double kMaxScale = 50;

    bool fitted() const { return m_fit; }
    double scale() const { return m_scale; }
    // The zoom widget's value: the scale times 100, cut to a whole number.
    int percent() const;

    void fit();
    void naturalSize();
    // A page became ready: the mode stays, the scale goes back to 1.
    void pageReady() { m_fit ? fit() : naturalSize(); }
    // True when the step was applied.
    bool pinch(double factor, double laidOutWidth);
    // The zoom widget's value (no pinch bound; the widget's range limits it).
    void setPercent(int percent);

private:
    bool m_fit = true;
    double m_scale = 1;
};
