#include "NamePool.h"

#include <QHash>
#include <memory>
#include <mutex>
#include <vector>

namespace amf {

namespace {

struct Pool {
    std::mutex lock;
    QHash<QString, QString> names; // the name -> the same text over the pool's storage
    std::vector<std::unique_ptr<char16_t[]>> storage;
    qsizetype characters = 0;
};

// Never destroyed: a record may outlive every static object of the program.
Pool &pool()
{
    static Pool *p = new Pool;
    return *p;
}

} // namespace

QString NamePool::intern(const QString &name)
{
    if (name.isEmpty() || name.size() > kMaxLength)
        return name;
    Pool &p = pool();
    const std::lock_guard<std::mutex> guard(p.lock);
    if (auto it = p.names.constFind(name); it != p.names.constEnd())
        return *it;
    if (p.names.size() >= kMaxNames || p.characters + name.size() > kMaxCharacters)
        return name;
    auto text = std::make_unique<char16_t[]>(size_t(name.size()) + 1);
    std::copy_n(reinterpret_cast<const char16_t *>(name.constData()), name.size(), text.get());
    text[size_t(name.size())] = u'\0';
    const QString pooled = QString::fromRawData(reinterpret_cast<const QChar *>(text.get()), name.size());
    p.storage.push_back(std::move(text));
    p.characters += name.size();
    p.names.insert(pooled, pooled); // keyed by its own text: `name` may be a view or hold a large block
    return pooled;
}

qsizetype NamePool::size()
{
    Pool &p = pool();
    const std::lock_guard<std::mutex> guard(p.lock);
    return p.names.size();
}

} // namespace amf
