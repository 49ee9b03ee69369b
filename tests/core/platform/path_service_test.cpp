/*
 * Checks how PathService converts between absolute paths and paths relative to a base directory.
 * The table drives toAbsolute: an input either resolves to a cleaned path inside the base or
 * throws a PathError quoting the input. toRelative does not throw for a path outside the base but
 * hands it back. No file is touched.
 */
#include "core/platform/path_service.h"
#include "core/platform/path_error.h"

#include <gtest/gtest.h>

namespace {
const QString kBase = QStringLiteral("/data/tarno");
}

struct AbsoluteCase {
    const char *input;
    const char *expected;  // nullptr: the path escapes
};

class ToAbsolute : public ::testing::TestWithParam<AbsoluteCase> {
protected:
    const PathService paths{kBase};
};

TEST_P(ToAbsolute, resolvesInsideBaseOnly) {
    const AbsoluteCase c = GetParam();
    const QString input = QString::fromUtf8(c.input);
    if (c.expected == nullptr) {
        try {
            paths.toAbsolute(input);
            FAIL() << "expected an escape: " << c.input;
        } catch (const PathError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Path escapes app directory: ") + input);
        }
    } else {
        EXPECT_EQ(paths.toAbsolute(input), QString::fromUtf8(c.expected));
    }
}

// In files//./x/../1_b.pdf the empty and "." parts vanish and ".." cancels x. In
// memo_images/../../etc/passwd the second ".." leaves the base. /data/tarnoX begins with the same
// characters as the base but is another directory, so a plain prefix test would wrongly accept it.
INSTANTIATE_TEST_SUITE_P(
    Paths, ToAbsolute,
    ::testing::Values(AbsoluteCase{"memo_images/1_a.png", "/data/tarno/memo_images/1_a.png"},
                      AbsoluteCase{"files//./x/../1_b.pdf", "/data/tarno/files/1_b.pdf"},
                      AbsoluteCase{"/data/tarno//videos/1_c.mp4", "/data/tarno/videos/1_c.mp4"},
                      AbsoluteCase{"", "/data/tarno"}, AbsoluteCase{"../outside.txt", nullptr},
                      AbsoluteCase{"memo_images/../../etc/passwd", nullptr},
                      AbsoluteCase{"/data/tarno-other/memo_images/1_a.png", nullptr},
                      AbsoluteCase{"/data/tarnoX", nullptr}, AbsoluteCase{"/etc/passwd", nullptr}));

TEST(PathService, toRelative_stripsBaseOrReturnsPathAsGiven) {
    const PathService paths(kBase);
    EXPECT_EQ(paths.toRelative(QStringLiteral("/data/tarno//memo_images/1_a.png")),
              QStringLiteral("memo_images/1_a.png"));
    // Outside the base even the double slash is kept.
    EXPECT_EQ(paths.toRelative(QStringLiteral("/elsewhere//x.png")),
              QStringLiteral("/elsewhere//x.png"));
    EXPECT_EQ(paths.toRelative(QStringLiteral("/data/tarno-other/x.png")),
              QStringLiteral("/data/tarno-other/x.png"));
    EXPECT_EQ(paths.toRelative(QStringLiteral("memo_images/1_a.png")),
              QStringLiteral("memo_images/1_a.png"));
}

// A service built without a base refuses relative paths as well as absolute ones.
TEST(PathService, withoutBase_resolvesNothingAndStripsNothing) {
    const PathService paths;
    EXPECT_THROW(paths.toAbsolute(QStringLiteral("/etc/passwd")), PathError);
    EXPECT_THROW(paths.toAbsolute(QStringLiteral("memo_images/1_a.png")), PathError);
    EXPECT_EQ(paths.toRelative(QStringLiteral("/etc/passwd")), QStringLiteral("/etc/passwd"));
}
