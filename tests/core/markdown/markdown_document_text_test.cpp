/*
 * Checks what surrounds a document's markdown: splitting a file into title and body and joining
 * them again, the short memo text, the export file name, the store that reads and writes files,
 * and the command line tool. The MarkdownDocumentText functions work on strings alone, so their
 * tests are mostly tables. The store and the tool work on files in temporary directories, and the
 * tool runs as a separate process, so it must be built before these tests run.
 */
#include "core/markdown/markdown_document_text.h"
#include "core/markdown/markdown_file_store.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The title split() falls back to when the file does not open with a heading.
const QString kDefault = QStringLiteral("Document");

struct SplitCase {
    const char *name;
    const char *file;
    const char *title;
    const char *body;
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, takesTheTitleFromALeadingHeading) {
    const SplitCase &c = GetParam();
    const MarkdownDocumentText::Split split =
        MarkdownDocumentText::split(QString::fromUtf8(c.file), kDefault);
    EXPECT_EQ(split.title, QString::fromUtf8(c.title));
    EXPECT_EQ(split.body, QString::fromUtf8(c.body));
}

// Blank lines ahead of the heading are skipped, and those between it and the body belong to
// neither part. A "#" without a space after it is no heading, so that file keeps its whole text as
// body under the default title.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    testing::Values(SplitCase{"levelTwo", "\n## Plan\n\nStep one\n\nStep two\n", "Plan",
                              "Step one\n\nStep two\n"},
                    SplitCase{"noSpace", "#NoSpace\nbody", "Document", "#NoSpace\nbody"},
                    SplitCase{"noBlankAfter", "# T\nbody", "T", "body"},
                    SplitCase{"empty", "", "Document", ""},
                    SplitCase{"onlyTitle", "# 제목\n", "제목", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DocumentTextTest, fileTextPutsTheTitleAsLevelOneHeading) {
    // The body's own leading newlines are replaced by exactly one blank line. A body of white
    // space alone counts as empty and leaves just the heading line, with no blank line after it.
    EXPECT_EQ(MarkdownDocumentText::fileText(QStringLiteral("Plan"), QStringLiteral("\n\nbody\n")),
              QStringLiteral("# Plan\n\nbody\n"));
    EXPECT_EQ(MarkdownDocumentText::fileText(QStringLiteral("Untitled"), QStringLiteral(" \n")),
              QStringLiteral("# Untitled\n"));
}

// The texts are QString and not literals because some cases are put together from repeated
// characters.
struct MemoTextCase {
    const char *name;
    QString file;
    QString expected;
};

class MemoTextTest : public testing::TestWithParam<MemoTextCase> {};

TEST_P(MemoTextTest, buildsTitleAndPreview) {
    const MemoTextCase &c = GetParam();
    EXPECT_EQ(MarkdownDocumentText::memoText(c.file, QStringLiteral("T")), c.expected);
}

// One such line stays under 100 characters and two pass it, so in stopsPast100 both are taken and
// "never" is not.
const QString k60 = QString(60, u'a');
const QString k90 = QString(90, u'b');

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoTextTest,
    testing::Values(MemoTextCase{"titleOnly", QStringLiteral("# T\n"), QStringLiteral("T")},
                    MemoTextCase{"headingMarksRemoved",
                                 QStringLiteral("# T\n\n## Sub\n\n  text  \n###x"),
                                 QStringLiteral("T\nSub text x")},
                    // The line that crosses 100 characters is the last one taken.
                    MemoTextCase{"stopsPast100", u"# T\n"_qs + k60 + u"\n"_qs + k60 + u"\nnever"_qs,
                                 u"T\n"_qs + k60 + u' ' + k60},
                    MemoTextCase{"cutAt200", u"# T\n"_qs + k90 + u"\n"_qs + k90 + u"\n"_qs,
                                 QString(u"T\n"_qs + k90 + u' ' + k90).left(200)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DocumentTextTest, exportNameReplacesRefusedCharacters) {
    // Each refused character turns into one underscore, so the length is kept; spaces and Hangul
    // pass through, and ".md" is added.
    EXPECT_EQ(MarkdownDocumentText::exportFileName(QStringLiteral("a/b:c*d?e\"f<g>h|i\\j 회의")),
              QStringLiteral("a_b_c_d_e_f_g_h_i_j 회의.md"));
}

TEST(MarkdownFileStoreTest, readsWritesAndRefusesWhatIsNotText) {
    QTemporaryDir dir;
    const MarkdownFileStore store;
    const QString path = dir.filePath(QStringLiteral("md_files/a.md"));
    // A missing file is an ordinary answer, no value, while a file that cannot be decoded throws.
    EXPECT_FALSE(store.read(path).has_value());
    // The md_files directory does not exist yet, so the first write has to create it.
    store.write(path, QStringLiteral("# 한글\n"));
    store.write(path, QStringLiteral("# 두 번째\n"));
    EXPECT_EQ(store.read(path), QStringLiteral("# 두 번째\n"));
    // The second write replaced the file and left no further file beside it.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("md_files"))).entryList(QDir::Files).size(), 1);

    QFile bad(dir.filePath(QStringLiteral("bad.md")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The bytes ff and fe never occur in UTF-8. The valid first line must not save the file:
    // reading it with replacement characters would lose the original bytes on the next write.
    bad.write("# ok\n\xff\xfe broken\n");
    bad.close();
    EXPECT_THROW(store.read(bad.fileName()), MarkdownFileError);
    // A directory stands where the file should go: the write fails, loudly.
    EXPECT_THROW(store.write(dir.path(), QStringLiteral("x")), MarkdownFileError);
}

struct ToolRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Waits without a time limit, so a tool that hangs also hangs the test. The check is an EXPECT
// because ASSERT needs a function returning void.
ToolRun runTool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(TARNO_MD_TOOL), args);
    EXPECT_TRUE(p.waitForFinished(-1));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(MarkdownToolTest, normalizePrintsTheSavedFormOrFailsWithAMessage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.md"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each line departs from the saved form: a level two title, "*" bullets and a "~~~" fence.
    file.write("## Plan\n\n* one\n* [x] two\n\n~~~py\nx\n~~~\n");
    file.close();
    const ToolRun ok = runTool({QStringLiteral("normalize"), path});
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.out, QByteArray("# Plan\n\n- one\n- [x] two\n\n```py\nx\n```\n"));

    const ToolRun missing =
        runTool({QStringLiteral("normalize"), dir.filePath(QStringLiteral("none.md"))});
    EXPECT_NE(missing.exitCode, 0);
    // Nothing may reach standard output on failure, so a caller redirecting it does not take an
    // error message for the document.
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_FALSE(missing.err.isEmpty());

    // Opening for writing only truncates, so the earlier text is gone.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // c3 opens a two-byte sequence, but 28 is "(" and cannot continue it.
    file.write("# ok\n\xc3\x28\n");
    file.close();
    const ToolRun invalid = runTool({QStringLiteral("normalize"), path});
    EXPECT_NE(invalid.exitCode, 0);
    EXPECT_TRUE(invalid.err.contains("UTF-8"));
}

}  // namespace
