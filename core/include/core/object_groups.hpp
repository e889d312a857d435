#pragma once
// Which objects belong together: groups of joined electrodes and workpieces (with the coatings
// and interfaces on them), and the moving flags of one movement made consistent over layer
// stacks and joins.
//
// Every walk along layer links or join partners keeps a visited mark and ends at the first object
// it meets again, or at a link outside 1..object count; rings in the data are allowed. On data
// without rings the results are those of the plain walks. Object numbers outside 1..object count
// (partners, parents, base objects) are passed over.

#include <cstdint>

#include "core/one_based.hpp"

namespace core {

// Numbers the groups: electrodes and workpieces 1..k in object order, joined ones merged into the
// smaller number (numbers stay without gaps), then each coating takes its parent's group and each
// interface its base object's. object_groups gets case_object_count + 1 entries at least: entry i
// the group of object i, the last the group count G, which is also returned.
std::int32_t number_object_groups(std::int32_t case_object_count, const OneBased<std::int32_t, 2>& interface_objects,
                                  const OneBased<std::int32_t, 1>& object_kind,
                                  const OneBased<std::int32_t, 1>& join_partner,
                                  OneBased<std::int32_t, 1>& object_groups,
                                  const OneBased<std::int32_t, 1>& coating_parent);

// Makes moved_object_flags(w, m, 1..case_object_count) consistent: coatings and interfaces move
// only with a moving electrode or workpiece of their stack, an object naming a join partner
// follows the partner, and a moving electrode or workpiece takes its layer stack and the chain of
// objects joined to it along. Entries past the objects (tools, the flag after them) stay.
void propagate_object_flag(std::int32_t w, std::int32_t m, std::int32_t max_movements, std::int32_t case_object_count,
                           std::int32_t weld_count, const OneBased<std::int32_t, 2>& layer_links,
                           const OneBased<std::int32_t, 1>& object_kind, const OneBased<std::int32_t, 1>& join_partner,
                           OneBased<std::int32_t, 3>& moved_object_flags);

}  // namespace core
