// LoadData of a build that reads its package beside the application: the
// folder that holds the bundle, and only there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/application.h"
#include "protocol/module.h"
#include "support/bundle_fixture.h"
#include "support/outside_stand_in.h"
#include "updater/app.h"

namespace {

namespace fs = std::filesystem;

std::string LoadedVersion(const apptest::TestBundle& bundle) {
  updater::Bound bound;
  bound.outside = apptest::OutsideStandIns();
  std::string version;
  const int code = framework::run([&] {
    framework::Ref<updater::App> app = framework::make<updater::App>(bound);
    app->LoadData();
    version = HID::dataversion.utf8();
    framework::Quit();
  });
  EXPECT_EQ(code, 0);
  return version;
}

tools::PackageFields VersionFields(const std::string& version) {
  tools::PackageFields fields = apptest::DefaultFields(":00000001FF\r\n");
  fields.version = version;
  return fields;
}

TEST(PackageBesideTheApplicationTest, LoadDataTakesTheOneBesideTheApplicationNotTheBundles) {
  apptest::TestBundle bundle;
  ASSERT_EQ(bundle.package_file(), bundle.root() / "logo.jpg");
  bundle.set_package(VersionFields("1.0 in the bundle"));
  // The copy in Resources keeps the 1.0 package, and only after that is the file at the root
  // rewritten as 2.0.
  fs::copy_file(bundle.package_file(), bundle.resources() / "logo.jpg");
  bundle.set_package(VersionFields("2.0 beside"));

  EXPECT_EQ(LoadedVersion(bundle), "2.0 beside");
}

TEST(PackageBesideTheApplicationTest, NoneBesideTheApplicationLoadsNothing) {
  apptest::TestBundle bundle;
  bundle.set_package(VersionFields("1.0 in the bundle"));
  // Moving rather than copying leaves a package only in Resources.
  fs::rename(bundle.package_file(), bundle.resources() / "logo.jpg");

  EXPECT_EQ(LoadedVersion(bundle), "");
}

}  // namespace
