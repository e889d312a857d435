// Merging two object numbers into one on a model of six separate boxes: which number stays, what
// the merged object takes from the active object or the other, how every stored reference follows,
// and the cleared last entries.
#include <gtest/gtest.h>

#include <string>

#include "core/case_data.hpp"
#include "editor/joining.hpp"
#include "layer_model.hpp"

namespace {

struct Six {
  layer_model::Model lm;
  core::CaseData c;

  Six() {
    for (int k = 0; k < 6; ++k) lm.add_box(1, 1, 1, 2.0f * static_cast<float>(k), 0, 0);
    for (int k = 1; k <= 6; ++k) {
      lm.o.object_name(k) = "object " + std::to_string(k);
      lm.o.category_name(k) = "category " + std::to_string(k);
      lm.o.material_number(k) = 100 + k;
      lm.o.layer_thickness(k) = 0.01f * static_cast<float>(k);
    }
    c.welds.weld_count = 1;
    c.welds.max_movements = 2;
    c.movements.moved_object_flags = core::OneBased<std::int32_t, 3>(1, 2, 16);
    for (int s = 1; s <= 16; ++s) c.movements.moved_object_flags(1, 1, s) = s;
  }
  void merge(std::int32_t a, std::int32_t s) {
    c.objects = lm.o;
    editor::merge_object_numbers(c, lm.m, a, s);
  }
  const core::ObjectTable& o() const { return c.objects; }
};

TEST(MergeObjects, TheLowerNumberStaysAndTheLaterObjectsMoveDown) {
  Six six;
  six.merge(2, 5);
  const core::ObjectTable& o = six.o();
  EXPECT_EQ(o.case_object_count, 5);
  EXPECT_EQ(six.lm.m.active_object, 2);
  const std::string names[6] = {"object 1", "Joined object", "object 3",
                                "object 4", "object 6",      core::unidentified_object_name};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(o.object_name(k), names[k - 1]) << k;
  EXPECT_EQ(o.category_name(2), "Joined object");
  EXPECT_EQ(o.material_number(5), 106);
  EXPECT_EQ(o.material_number(6), 0);
  EXPECT_FLOAT_EQ(o.layer_thickness(2), 0.02f);
  // Elements: old 5 is now 2, old 6 is 5.
  const int objects[6] = {1, 2, 3, 4, 2, 5};
  for (int e = 1; e <= 6; ++e) EXPECT_EQ(six.lm.m.ElementObjectIds(e), objects[e - 1]) << e;
  // The merged box spans both old boxes; the centroid is the mean of the 16 distinct nodes.
  EXPECT_FLOAT_EQ(six.lm.m.ObjectBoxes(1, 1, 2), 2.0f);
  EXPECT_FLOAT_EQ(six.lm.m.ObjectBoxes(1, 2, 2), 9.0f);
  EXPECT_FLOAT_EQ(six.lm.m.ObjectCentroids(1, 2), 5.5f);
  EXPECT_FLOAT_EQ(six.lm.m.ObjectBoxes(1, 1, 5), 10.0f);
  EXPECT_FLOAT_EQ(six.lm.m.ObjectBoxes(1, 1, 6), 0.0f);
  // Movement slots: 2 takes A's value; slot 5 leaves and the later slots (tools too) move down.
  const auto& f = six.c.movements.moved_object_flags;
  const int want[16] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0};
  for (int s = 1; s <= 16; ++s) EXPECT_EQ(f(1, 1, s), want[s - 1]) << s;
}

TEST(MergeObjects, ValuesComeFromTheActiveObjectWhicheverNumberItHas) {
  struct Row {
    const char* what;
    std::int32_t a, s;
    std::int32_t kind_a, kind_s, cooling_a, cooling_s;
    std::int32_t kind, cooling;
    float flow;
  };
  const std::int32_t E = core::object_kind_electrode, W = core::object_kind_workpiece;
  const Row rows[] = {
      {"workpiece active", 5, 2, W, E, 0, 2, W, 0, 0.0f},
      {"electrode active, cooled", 2, 5, E, W, 1, 0, E, 1, 2.0f},
      {"electrode active, the other cooled", 5, 2, E, E, 0, 2, E, 2, 2.0f},
      {"electrode active first", 5, 2, E, E, 1, 2, E, 1, 5.0f},
  };
  for (const Row& r : rows) {
    Six six;
    six.lm.o.object_kind(r.a) = r.kind_a;
    six.lm.o.object_kind(r.s) = r.kind_s;
    six.lm.o.cooling_kind(r.a) = r.cooling_a;
    six.lm.o.cooling_kind(r.s) = r.cooling_s;
    six.lm.o.cooling_settings(1, 2) = 2.0f;
    six.lm.o.cooling_settings(1, 5) = 5.0f;
    six.merge(r.a, r.s);
    EXPECT_EQ(six.o().object_kind(2), r.kind) << r.what;
    EXPECT_EQ(six.o().cooling_kind(2), r.cooling) << r.what;
    if (r.cooling > 0) {
      EXPECT_FLOAT_EQ(six.o().cooling_settings(1, 2), r.flow) << r.what;
    }
    EXPECT_EQ(six.o().material_number(2), 100 + r.a) << r.what;
  }
}

TEST(MergeObjects, ReferencesFollowTheMerge) {
  Six six;
  core::ObjectTable& o = six.lm.o;
  o.join_partner(2) = 5;  // the pair, joined with 2 active
  o.join_partner(4) = 5;  // a third object joined to the removed one
  o.join_partner(6) = 3;
  o.object_kind(6) = core::object_kind_interface;
  o.interface_objects(6, 1) = 3;
  o.interface_objects(6, 2) = -5;  // opposing object chosen by the user: the removed one
  o.object_kind(3) = core::object_kind_coating;
  o.coating_parent(3) = 5;
  six.merge(2, 5);
  const core::ObjectTable& m = six.o();
  EXPECT_EQ(m.join_partner(2), 0);
  EXPECT_EQ(m.join_partner(4), 2);
  EXPECT_EQ(m.join_partner(5), 3);
  EXPECT_EQ(m.interface_objects(5, 1), 3);
  EXPECT_EQ(m.interface_objects(5, 2), 3);  // the base took the removed opposing object's place
  EXPECT_EQ(m.coating_parent(3), 2);
  // The chain 4 -> 2 carries 2's movement after the merge.
  EXPECT_EQ(six.c.movements.moved_object_flags(1, 1, 4), 2);
}

TEST(MergeObjects, LayerRecordsKeepWhatEitherHad) {
  struct Row {
    const char* what;
    std::int32_t a_below, a_above, s_below, s_above;
    std::int32_t below, above;
  };
  // Layer objects 3 and 4 stand for the layers; references to them survive the merge of 2 and 6.
  const Row rows[] = {
      {"only the other has layers", 0, 0, 3, 4, 3, 4},
      {"only the active has layers", 3, 0, 0, 0, 3, 0},
      {"active below, other above", 3, 0, 0, 4, 3, 4},
      {"active above, other below", 0, 4, 3, 0, 3, 4},
  };
  for (const Row& r : rows) {
    Six six;
    core::ObjectTable& o = six.lm.o;
    o.layer_links(4, 2) = r.a_below;
    o.layer_links(5, 2) = r.a_above;
    o.layer_links(4, 6) = r.s_below;
    o.layer_links(5, 6) = r.s_above;
    six.lm.m.layer_settings(8, 6) = 0.5f;
    six.merge(2, 6);
    EXPECT_EQ(six.o().layer_links(4, 2), r.below) << r.what;
    EXPECT_EQ(six.o().layer_links(5, 2), r.above) << r.what;
    const bool from_other = r.a_below == 0 && r.a_above == 0;
    EXPECT_FLOAT_EQ(six.lm.m.layer_settings(8, 2), from_other ? 0.5f : core::default_layer_thickness) << r.what;
  }
}

}  // namespace
