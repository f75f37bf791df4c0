// The picture library opened by its path: a library that cannot be loaded
// gives the loader's own reason, a name that the loader would look up is
// never looked up, and the library loaded before stays in use.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "report_test_support.h"
#include "reports/bulletin_picture.h"
#include "support/current_directory.h"
#include "support/png_picture.h"

namespace calloscn {
namespace {

using report_test::exampleSettings;
using report_test::exampleTallies;
using report_test::plainBulletinFor;
using report_test::ScratchDirectory;
using report_test::writeFile;

constexpr const char* kMark = "PLANTED-LIBRARY-LOADED";

TEST(PictureLibraryTest, ALibraryThatCannotBeLoadedGivesTheLoadersReason) {
  ScratchDirectory dir("picture_library");
  const std::string d = dir.path().string();
  writeFile(dir.path() / "garbage.so.1", std::string(4096, 'x'));
  writeFile(dir.path() / "empty.so.1", "");
  std::filesystem::copy_file(CALLOSCN_PLANTED_LIBRARY, dir.path() / "libansilove.so.1");
  // The planted library leaves its mark here when it is loaded.
  const testing::InDirectory in(d);

  const struct {
    const char* what;
    std::string path;
    const char* reason;
  } refused[] = {
      {"a bare name, which the loader would look up", "libansilove.so.1", "not an absolute path"},
      {"a path from the current directory", "./libansilove.so.1", "not an absolute path"},
      {"a library that is not there", d + "/missing/libansilove.so.1",
       "cannot open shared object file: No such file or directory"},
      {"a file that is no library", d + "/garbage.so.1", "invalid ELF header"},
      {"an empty file", d + "/empty.so.1", "file too short"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(loadPictureLibrary(c.path), std::optional<std::string>(c.reason)) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(kMark)) << "a name or a relative path was looked up";

  // A library without the calls is loaded, and then refused.
  EXPECT_EQ(loadPictureLibrary(d + "/libansilove.so.1"), std::optional<std::string>("undefined symbol: ansilove_init"));
  EXPECT_TRUE(std::filesystem::exists(kMark)) << "the planted library was not loaded by its path";
}

TEST(PictureLibraryTest, TheProgramsOwnLibraryIsFoundByAnAbsolutePath) {
  const std::string path(pictureLibraryPath());
  EXPECT_TRUE(path.starts_with("/")) << path;
  EXPECT_TRUE(path.ends_with("/libansilove.so.1")) << path;
  EXPECT_EQ(loadPictureLibrary(), std::nullopt);
  // A library that cannot be loaded afterwards leaves it in use.
  EXPECT_EQ(loadPictureLibrary("/nonexistent/libansilove.so.1"),
            std::optional<std::string>("cannot open shared object file: No such file or directory"));
  const testing::Picture picture =
      testing::decode(bulletinPicture(plainBulletinFor(exampleSettings(), exampleTallies()), CodeStrings{}));
  EXPECT_EQ(picture.width, 640u);
}

}  // namespace
}  // namespace calloscn
