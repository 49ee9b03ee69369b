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
    void SetUp() override { PathService::init(kBase); }
};

TEST_P(ToAbsolute, resolvesInsideBaseOnly) {
    const AbsoluteCase c = GetParam();
    const QString input = QString::fromUtf8(c.input);
    if (c.expected == nullptr) {
        try {
            PathService::toAbsolute(input);
            FAIL() << "expected an escape: " << c.input;
        } catch (const PathError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Path escapes app directory: ") + input);
        }
    } else {
        EXPECT_EQ(PathService::toAbsolute(input), QString::fromUtf8(c.expected));
    }
}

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
    PathService::init(kBase);
    EXPECT_EQ(PathService::toRelative(QStringLiteral("/data/tarno//memo_images/1_a.png")),
              QStringLiteral("memo_images/1_a.png"));
    EXPECT_EQ(PathService::toRelative(QStringLiteral("/elsewhere//x.png")),
              QStringLiteral("/elsewhere//x.png"));
    EXPECT_EQ(PathService::toRelative(QStringLiteral("/data/tarno-other/x.png")),
              QStringLiteral("/data/tarno-other/x.png"));
    EXPECT_EQ(PathService::toRelative(QStringLiteral("memo_images/1_a.png")),
              QStringLiteral("memo_images/1_a.png"));
}
