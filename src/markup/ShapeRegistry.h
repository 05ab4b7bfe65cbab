#pragma once
// The canvas's shapes by id. Ordered by id, so that a walk over every shape
// is repeatable; the order carries no other meaning.
#include "ToolBase.h"

#include <QString>
#include <map>
#include <memory>

namespace markup {

using ShapeRegistry = std::map<QString, std::shared_ptr<ToolBase>>;

} // namespace markup
