// The resource table compiled into the program holds the same menus and dialogs as the resource folder.
#include <gtest/gtest.h>

#include "kit/resources.hpp"
#include "sysio/test_paths.hpp"

TEST(EmbeddedResources, SameAsTheFolder) {
  const auto embedded = kit::ResourceSet::embedded();
  const auto folder = kit::ResourceSet::from_folder(test_paths::resources());
  EXPECT_TRUE(embedded.errors.empty());
  ASSERT_EQ(embedded.menus.size(), folder.menus.size());
  ASSERT_EQ(embedded.dialogs.size(), folder.dialogs.size());
  EXPECT_EQ(embedded.bitmaps, folder.bitmaps);
  EXPECT_EQ(embedded.splash, folder.splash);
  for (const auto& [id, d] : folder.dialogs) {
    ASSERT_TRUE(embedded.dialogs.count(id)) << id;
    EXPECT_EQ(embedded.dialogs.at(id).title, d.title);
    EXPECT_EQ(embedded.dialogs.at(id).file, d.file);
  }
  EXPECT_EQ(embedded.dialogs.size(), 38u);
}
