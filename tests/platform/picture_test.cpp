/*
 * Loads picture files and checks either their pixels or the exact error text. One group of tests
 * walks a folder of sample bitmaps and compares them with reference pictures; it is skipped when
 * that folder is absent. The other writes tiny files to a temporary folder, mostly a valid bitmap
 * with one thing changed, so that a refusal can be traced to that change. Both turn a thrown
 * Exception into its message, and an empty message means that the picture loaded.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/errors.h"
#include "platform/picture.h"

namespace corvale {
namespace {

namespace fs = std::filesystem;

const fs::path kSuite = fs::path(CORVALE_TESTDATA) / "bmpsuite";

// A file that cannot be opened gives an empty string, which HeaderSize then reports as -1.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The header size follows the 14-byte file header, low byte first, so 18 bytes are needed to hold
// its four. Only the low two are read. The casts keep a byte of 0x80 or more from turning negative
// and spoiling the sum.
int HeaderSize(const std::string& bytes) {
  if (bytes.size() < 18) return -1;
  return static_cast<unsigned char>(bytes[14]) | static_cast<unsigned char>(bytes[15]) << 8;
}

// folder/name -> the reference pictures it may look like.
std::map<std::string, std::vector<std::string>> References() {
  std::map<std::string, std::vector<std::string>> refs;
  std::ifstream in(kSuite / "ref" / "map.tsv");
  std::string file, list;
  // Each entry is a file and a comma-separated list, split at white space, so neither may contain
  // a blank. A list of just "-" adds no entry at all.
  while (in >> file >> list) {
    std::stringstream names(list);
    std::string name;
    while (std::getline(names, name, ','))
      if (name != "-") refs[file].push_back(name);
  }
  return refs;
}

// The largest difference of one colour channel between two pictures.
int Distance(const QImage& a, const QImage& b) {
  // 256 is one more than two channels can differ, so no tolerance accepts pictures of different
  // sizes. Alpha is not compared.
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

// Only Exception is turned into text; anything else that is thrown escapes and fails the test.
std::string ErrorOf(const fs::path& path) {
  try {
    LoadPicture(path.string());
    return "";
  } catch (const Exception& e) {
    return e.Message();
  }
}

class BmpSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running.
    if (!fs::exists(kSuite)) GTEST_SKIP() << "no BMP suite at " << kSuite;
  }
};

TEST_F(BmpSuite, GoodFilesWithClassicHeadersMatchTheirReferences) {
  const auto refs = References();
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(kSuite / "g")) {
    const std::string key = "g/" + entry.path().filename().string();
    const int header = HeaderSize(Bytes(entry.path()));
    // Header sizes other than 12 and 40 have to be refused, even though the files themselves are
    // good ones.
    if (header != 12 && header != 40) {
      EXPECT_EQ(ErrorOf(entry.path()), "Bitmap image is not valid") << key;
      continue;
    }
    QImage picture;
    try {
      picture = LoadPicture(entry.path().string());
    } catch (const Exception& e) {
      ADD_FAILURE() << key << ": " << e.Message();
      continue;
    }
    // 16-bit colours may be widened to 8 bits a little differently.
    const bool sixteen = key.find("rgb16") != std::string::npos;
    int best = 256;
    // A file may have several acceptable references, and the nearest one counts. at() throws for a
    // file without any, so such a file cannot pass unchecked.
    for (const std::string& ref : refs.at(key)) {
      const QImage expected(QString::fromStdString((kSuite / "ref" / ref).string()));
      best = std::min(best, Distance(picture, expected.convertToFormat(QImage::Format_RGB32)));
    }
    EXPECT_LE(best, sixteen ? 8 : 0) << key;
    ++checked;
  }
  // Without a minimum, an empty folder would pass.
  EXPECT_GE(checked, 20);
}

TEST_F(BmpSuite, EveryOtherFileLoadsOrGivesAClearError) {
  for (const char* folder : {"b", "q", "x"}) {
    for (const auto& entry : fs::directory_iterator(kSuite / folder)) {
      const std::string key = std::string(folder) + "/" + entry.path().filename().string();
      const std::string error = ErrorOf(entry.path());
      if (error.empty()) {
        const QImage picture = LoadPicture(entry.path().string());
        EXPECT_FALSE(picture.isNull()) << key;
        EXPECT_EQ(picture.format(), QImage::Format_RGB32) << key;
        // Decoding twice gives the same pixels: none comes from memory left as it was.
        EXPECT_EQ(picture, LoadPicture(entry.path().string())) << key;
      } else {
        EXPECT_EQ(error, "Bitmap image is not valid") << key;
      }
    }
  }
}

TEST_F(BmpSuite, PixelsThatRunLengthDataSkipsAreWhite) {
  for (const char* name : {"pal8rletrns", "pal4rletrns"}) {
    const QImage picture = LoadPicture((kSuite / "q" / (std::string(name) + ".bmp")).string());
    const QImage ref(QString::fromStdString((kSuite / "ref" / (std::string(name) + ".png")).string()));
    ASSERT_EQ(picture.size(), ref.size()) << name;
    int skipped = 0;
    for (int y = 0; y < ref.height(); ++y)
      for (int x = 0; x < ref.width(); ++x) {
        // Transparent pixels in the reference mark the places that the run-length data jumps over.
        if (qAlpha(ref.pixel(x, y)) != 0) {
          ASSERT_EQ(picture.pixel(x, y) | 0xFF000000u, ref.pixel(x, y) | 0xFF000000u) << name << " " << x << "," << y;
        } else {
          ASSERT_EQ(picture.pixel(x, y), 0xFFFFFFFFu) << name << " " << x << "," << y;
          ++skipped;
        }
      }
    // Makes sure the reference really has skipped pixels; otherwise the check for white would
    // never run.
    EXPECT_GT(skipped, 100) << name;
  }
}

// ---- names and headers, on small files of our own ------------------------------

class PictureFiles : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (folder.path() + "/" + QString::fromStdString(name)).toStdString();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test loads it. A folder within the name has to exist already.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A 2 x 2, 24-bit bitmap with a 40-byte header (rows bottom up, padded to 4 bytes).
  static std::string Bitmap24(std::uint32_t headerSize = 40, int dataBytes = 16) {
    // 54 bytes are the 14-byte file header and the 40-byte picture header. Fields left at zero
    // include the compression, which means plain pixels. Only the low byte of the header size is
    // stored, so it has to stay below 256.
    std::string b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    b[10] = 54;
    b[14] = static_cast<char>(headerSize);
    b[18] = 2;  // width
    b[22] = 2;  // height
    b[26] = 1;  // planes
    b[28] = 24;
    // Each pixel is blue, green, red. A row of two takes 6 bytes and is padded to 8, so two rows
    // make the 16 bytes; a smaller dataBytes cuts the last row short.
    const char pixels[16] = {0, 0, '\xFF', '\xFF', '\xFF', '\xFF', 0, 0,   // red, white
                             0, '\xFF', 0, '\xFF', 0, 0, 0, 0};            // green, blue
    return b + std::string(pixels, static_cast<std::size_t>(dataBytes));
  }
  static std::string Message(const std::string& path) {
    try {
      LoadPicture(path);
      return "";
    } catch (const Exception& e) {
      return e.Message();
    }
  }
  QTemporaryDir folder;
};

TEST_F(PictureFiles, KindComesFromTheExtensionInAnyCase) {
  EXPECT_EQ(Message(Write("back.BmP", Bitmap24())), "");
  const QImage picture = LoadPicture(Write("back.bmp", Bitmap24()));
  EXPECT_EQ(picture.pixel(0, 1), 0xFFFF0000u);  // the bottom row comes first
  EXPECT_EQ(picture.pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(Message(Write("back.xyz", Bitmap24())), "Unknown picture file extension (.xyz)");
  // The message shows the extension in lower case, however the name spells it.
  EXPECT_EQ(Message(Write("back.PNG", Bitmap24())), "Unknown picture file extension (.png)");
  EXPECT_EQ(Message(Write("backbmp", Bitmap24())), "Unknown picture file extension (.)");
  // Only the file name's own dot counts, not one in a folder name.
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("pics.d")));
  EXPECT_EQ(Message(Write("pics.d/backbmp", Bitmap24())), "Unknown picture file extension (.)");
}

TEST_F(PictureFiles, HeaderChecks) {
  EXPECT_EQ(Message(Write("a.bmp", "XM" + Bitmap24().substr(2))), "Bitmap image is not valid");
  // Only the size field differs from a good file, so the refusal rests on that field alone.
  EXPECT_EQ(Message(Write("b.bmp", Bitmap24(108))), "Bitmap image is not valid");
  EXPECT_EQ(Message(Write("c.bmp", Bitmap24(40, 12))), "Bitmap image is not valid");  // cut short
  EXPECT_EQ(Message(Write("d.bmp", "")), "Bitmap image is not valid");
  EXPECT_EQ(Message(Write("e.bmp", "BM")), "Bitmap image is not valid");
}

TEST_F(PictureFiles, AHugePictureIsRefusedBeforeAnythingIsAllocated) {
  // An 8-bit run-length bitmap of 32767 x 32767 pixels in a few bytes.
  std::string b(54 + 1024, '\0');
  b[0] = 'B';
  b[1] = 'M';
  // The pixel data starts after the headers and 256 palette entries of 4 bytes: 1078 is 0x0436,
  // stored as 0x36, 0x04.
  b[10] = static_cast<char>((54 + 1024) & 0xFF);
  b[11] = static_cast<char>((54 + 1024) >> 8);
  b[14] = 40;
  b[18] = '\xFF';
  b[19] = 0x7F;  // width 32767
  b[22] = '\xFF';
  b[23] = 0x7F;  // height 32767
  b[26] = 1;
  b[28] = 8;
  b[30] = 1;     // RLE8
  // The explicit length is needed because the text starts with a zero byte and would otherwise
  // count as empty. Run-length data may be far shorter than the picture it describes, so the small
  // file size alone is no reason to refuse it; the dimensions have to be.
  b += std::string("\0\1", 2);  // end of bitmap at once
  EXPECT_EQ(Message(Write("huge.bmp", b)), "Bitmap image is not valid");
}

TEST_F(PictureFiles, AFileThatCannotBeOpenedIsNamed) {
  const std::string missing = (folder.path() + "/gone.bmp").toStdString();
  // The extension is a known one, so it is the opening that fails, and the system's own text ends
  // the message.
  EXPECT_EQ(Message(missing), "Cannot open file \"" + missing + "\". No such file or directory");
}

TEST_F(PictureFiles, IconsKeepTheirTransparency) {
  QImage icon(4, 4, QImage::Format_ARGB32);
  icon.fill(0x00000000u);
  icon.setPixel(1, 1, 0xFFFF0000u);
  const QString path = folder.path() + "/back.ico";
  ASSERT_TRUE(icon.save(path, "ICO"));
  const QImage loaded = LoadPicture(path.toStdString());
  // Bitmaps come back as RGB32 without alpha; an icon has to keep it, or its clear pixels would be
  // drawn.
  EXPECT_TRUE(loaded.hasAlphaChannel());
  EXPECT_EQ(loaded.pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(qAlpha(loaded.pixel(0, 0)), 0);
  EXPECT_EQ(Message(Write("bad.ico", "not an icon")), "Icon image is not valid");
}

}  // namespace
}  // namespace corvale
