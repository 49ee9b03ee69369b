/*
 * Checks strict UTF-8 decoding and the reading of whole files. Each table case pairs bytes with an
 * error text; valid bytes must decode as QString::fromUtf8 does, and invalid ones must throw a
 * TarnoError giving the offset of the bad sequence. A last test reads a real file and expects the
 * same exception type for a missing one.
 */
#include "core/media/text_file_reader.h"

#include "core/common/tarno_error.h"
#include "support/await.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char *name;
    QByteArray bytes;
    // Empty: valid; otherwise the error text.
    QString error;
};

class TextFileReaderDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TextFileReaderDecode, strictUtf8) {
    const DecodeCase &c = GetParam();
    if (c.error.isEmpty()) {
        EXPECT_EQ(TextFileReader::decodeUtf8(c.bytes), QString::fromUtf8(c.bytes));
        return;
    }
    // Caught by hand, since EXPECT_THROW would not compare the message.
    try {
        TextFileReader::decodeUtf8(c.bytes);
        FAIL() << "decoded";
    } catch (const TarnoError &e) {
        EXPECT_EQ(e.message(), c.error);
    }
}

// The offset is where the bad sequence starts: "caf" fills bytes 0 to 2, so \xE9 is reported at 3.
// For "cutShort" it is 2, the first byte of the unfinished character, not the end of the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileReaderDecode,
    ::testing::Values(
        DecodeCase{"empty", QByteArray(), {}},
        DecodeCase{"hangulAndEmoji", QByteArray("\xEB\xA9\x94\xEB\xAA\xA8 \xF0\x9F\x98\x80"), {}},
        DecodeCase{"latin1Byte", QByteArray("caf\xE9!"), QStringLiteral("Invalid UTF-8 at byte 3")},
        DecodeCase{"overlongSlash", QByteArray("a\xC0\xAF"),
                   QStringLiteral("Invalid UTF-8 at byte 1")},
        DecodeCase{"surrogate", QByteArray("\xED\xA0\x80"),
                   QStringLiteral("Invalid UTF-8 at byte 0")},
        DecodeCase{"cutShort", QByteArray("ok\xEB\xA9"), QStringLiteral("Invalid UTF-8 at byte 2")},
        DecodeCase{"beyondUnicode", QByteArray("\xF4\x90\x80\x80"),
                   QStringLiteral("Invalid UTF-8 at byte 0")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextFileReader, readsFilesAndReportsMissingOnes) {
    testApplication();
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("notes.md")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# Title\n");
    f.close();
    TextFileReader reader;
    EXPECT_EQ(await(reader.read(f.fileName())), QStringLiteral("# Title\n"));
    EXPECT_THROW(await(reader.read(dir.filePath(QStringLiteral("gone.txt")))), TarnoError);
}

}  // namespace
