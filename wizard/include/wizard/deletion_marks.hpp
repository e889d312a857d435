#pragma once
// Which objects go when the active object of step 2 is deleted.

#include <vector>

#include "core/object_table.hpp"

namespace wizard {

// Marks (index 1..object count; index 0 unused) of the objects that go with object `active`: an
// electrode or workpiece takes every layer below and above it; a coating the layers on its far side
// from its base object; an interface, or any other kind, only itself. Each walk along the layer
// links ends at a link outside 1..object count or at the first object met again.
std::vector<int> objects_to_delete(const core::ObjectTable& o, int active);

}  // namespace wizard
