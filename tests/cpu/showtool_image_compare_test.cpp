// The comparison of a frame with its reference: what the tolerance lets through (equal
// pictures, one step everywhere, a few isolated far-off pixels) and what it does not (a small
// patch far off, more pixels off than allowed, another size, alpha), the amplified difference
// picture, and reading the reference PNG back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/showtool/core/error.h"
#include "tools/showtool/media/image_compare.h"
#include "tools/showtool/media/images.h"
#include "tools/showtool/media/png_read.h"

namespace {

using showtool::RgbImage;

// A picture with some structure, so that equal means equal everywhere.
RgbImage gradient(int width, int height) {
  RgbImage image{width, height, {}, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.bottomUpRows.push_back(static_cast<std::uint8_t>(x * 255 / width));
      image.bottomUpRows.push_back(static_cast<std::uint8_t>(y * 255 / height));
      image.bottomUpRows.push_back(static_cast<std::uint8_t>((x + y) % 256));
    }
  }
  return image;
}

// Moves channel `channel` of pixel (x, y), counted from the bottom row, by `steps`, away from
// the nearer end of the 8-bit range.
void shift(RgbImage& image, int x, int y, int channel, int steps) {
  std::uint8_t& value = image.bottomUpRows[(static_cast<std::size_t>(y) * image.width + x) * 3 + channel];
  value = static_cast<std::uint8_t>(value < 128 ? value + steps : value - steps);
}

showtool::Comparison compare(const RgbImage& reference, const RgbImage& actual) {
  return showtool::compareImages(reference, actual, showtool::kFrameTolerance);
}

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = testing::TempDir() + "image_compare_XXXXXX";
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempDirectory() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

TEST(ImageCompare, EqualPicturesAreIdentical) {
  const RgbImage image = gradient(16, 9);
  const showtool::Comparison c = compare(image, image);
  EXPECT_TRUE(c.withinTolerance);
  EXPECT_EQ(c.differing, 0);
  EXPECT_EQ(showtool::describe(c, showtool::kFrameTolerance), "identical");
}

TEST(ImageCompare, OneStepEverywherePasses) {
  const RgbImage reference = gradient(16, 9);
  RgbImage actual = reference;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 16; ++x) {
      for (int k = 0; k < 3; ++k) shift(actual, x, y, k, 1);
    }
  }
  const showtool::Comparison c = compare(reference, actual);
  EXPECT_TRUE(c.withinTolerance) << showtool::describe(c, showtool::kFrameTolerance);
  EXPECT_EQ(c.differing, 16 * 9);
  EXPECT_EQ(c.off, 0);
  EXPECT_EQ(c.largest, 1);
}

TEST(ImageCompare, SmallPatchFarOffFailsAndShowsInTheDifference) {
  const RgbImage reference = gradient(32, 18);
  RgbImage actual = reference;
  for (int y = 10; y < 13; ++y) {
    for (int x = 4; x < 7; ++x) shift(actual, x, y, 1, 60);
  }
  const showtool::Comparison c = compare(reference, actual);
  EXPECT_FALSE(c.withinTolerance);
  EXPECT_EQ(c.far, 9);
  EXPECT_EQ(c.largest, 60);
  // The first far pixel met, in viewer coordinates: row 10 from the bottom of 18 is row 7 from
  // the top.
  EXPECT_EQ(c.largestX, 4);
  EXPECT_EQ(c.largestY, 7);
  EXPECT_NE(showtool::describe(c, showtool::kFrameTolerance).find("BEYOND TOLERANCE"), std::string::npos);

  // The difference picture, written and read back: the patch saturated in green, all else black.
  TempDirectory dir;
  const std::string path = dir.file("difference.png");
  showtool::writePng(path, showtool::differenceImage(reference, actual).view());
  const RgbImage difference = showtool::readPngRgb(path);
  ASSERT_EQ(difference.width, 32);
  ASSERT_EQ(difference.height, 18);
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool inPatch = x >= 4 && x < 7 && y >= 10 && y < 13;
      const std::uint8_t* pixel = &difference.bottomUpRows[(static_cast<std::size_t>(y) * 32 + x) * 3];
      EXPECT_EQ(pixel[0], 0);
      EXPECT_EQ(pixel[1], inPatch ? 255 : 0) << "x " << x << ", y " << y;
      EXPECT_EQ(pixel[2], 0);
    }
  }
}

// At 160x90, 0.5 % is 72 pixels off and 0.05 % is 7 pixels far off: scattered noise up to
// those counts passes, one pixel more fails.
TEST(ImageCompare, AllowancesAreCountsOfScatteredPixels) {
  struct Case {
    int pixels;
    int steps;
    bool within;
  };
  const Case cases[] = {{72, 2, true}, {73, 2, false}, {7, 40, true}, {8, 17, false}, {200, 1, true}};
  const RgbImage reference = gradient(160, 90);
  for (const Case& test : cases) {
    RgbImage actual = reference;
    for (int i = 0; i < test.pixels; ++i) shift(actual, (i * 37) % 160, (i * 11) % 90, i % 3, test.steps);
    const showtool::Comparison c = compare(reference, actual);
    EXPECT_EQ(c.withinTolerance, test.within) << test.pixels << " pixels off by " << test.steps << ": "
                                              << showtool::describe(c, showtool::kFrameTolerance);
  }
}

TEST(ImageCompare, AnotherSizeNeverPasses) {
  const RgbImage reference = gradient(16, 9);
  for (const RgbImage& actual : {gradient(9, 16), gradient(16, 8), RgbImage{}}) {
    EXPECT_THROW(compare(reference, actual), showtool::ToolError);
    EXPECT_THROW(showtool::differenceImage(reference, actual), showtool::ToolError);
  }
  try {
    compare(reference, gradient(17, 9));
  } catch (const showtool::ToolError& e) {
    EXPECT_STREQ(e.what(), "the pictures differ in size: reference 16x9, new 17x9");
  }
}

TEST(PngRead, ReadsBackWhatWritePngWrote) {
  TempDirectory dir;
  const RgbImage image = gradient(7, 3);
  showtool::writePng(dir.file("rgb.png"), image.view());
  const RgbImage back = showtool::readPngRgb(dir.file("rgb.png"));
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.bottomUpRows, image.bottomUpRows);

  // Grey expands to equal channels.
  const std::uint8_t grey[] = {0, 100, 200, 255};
  showtool::writePng(dir.file("grey.png"), {2, 2, 1, grey});
  const RgbImage rgb = showtool::readPngRgb(dir.file("grey.png"));
  ASSERT_EQ(rgb.bottomUpRows.size(), 12u);
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(rgb.bottomUpRows[3 * i + k], grey[i]);
  }
}

// Two pictures alike in colour but not in alpha are not the same picture: the difference
// counts, and shows in the difference picture. An opaque alpha channel is no difference.
TEST(PngRead, AlphaIsCompared) {
  TempDirectory dir;
  const std::uint8_t opaque[] = {10, 20, 30, 255, 40, 50, 60, 255};
  const std::uint8_t seeThrough[] = {10, 20, 30, 255, 40, 50, 60, 0};
  const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
  showtool::writePng(dir.file("opaque.png"), {2, 1, 4, opaque});
  showtool::writePng(dir.file("see-through.png"), {2, 1, 4, seeThrough});
  showtool::writePng(dir.file("rgb.png"), {2, 1, 3, rgb});
  const RgbImage a = showtool::readPngRgb(dir.file("opaque.png"));
  const RgbImage b = showtool::readPngRgb(dir.file("see-through.png"));
  const RgbImage c = showtool::readPngRgb(dir.file("rgb.png"));
  EXPECT_EQ(compare(a, c).differing, 0);
  const showtool::Comparison differs = compare(a, b);
  EXPECT_EQ(differs.differing, 1);
  EXPECT_EQ(differs.largest, 255);
  EXPECT_EQ(differs.largestX, 1);
  EXPECT_NE(showtool::describe(differs, showtool::kFrameTolerance), "identical");
  const RgbImage difference = showtool::differenceImage(c, b);
  EXPECT_EQ(difference.bottomUpRows, (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255}));
}

TEST(PngRead, MissingOrBrokenFilesFailNamingTheFile) {
  TempDirectory dir;
  showtool::writePng(dir.file("whole.png"), gradient(64, 64).view());
  std::FILE* whole = std::fopen(dir.file("whole.png").c_str(), "rb");
  ASSERT_NE(whole, nullptr);
  char bytes[4096];
  const std::size_t count = std::fread(bytes, 1, sizeof bytes, whole);
  std::fclose(whole);
  ASSERT_GT(count, 100u);
  ASSERT_LT(count, sizeof bytes);
  auto writeFile = [&](const std::string& name, const char* data, std::size_t size) {
    std::FILE* file = std::fopen(dir.file(name).c_str(), "wb");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  };
  writeFile("truncated.png", bytes, count / 2);
  writeFile("text.png", "not a picture\n", 14);
  writeFile("empty.png", "", 0);
  for (const char* name : {"missing.png", "truncated.png", "text.png", "empty.png"}) {
    try {
      showtool::readPngRgb(dir.file(name));
      ADD_FAILURE() << name << " was read";
    } catch (const showtool::ToolError& e) {
      EXPECT_NE(std::string(e.what()).find(dir.file(name)), std::string::npos) << e.what();
    }
  }
}

}  // namespace
