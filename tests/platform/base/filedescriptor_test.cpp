// FileDescriptor closes what it owns exactly once and hands it over on a move; openRegularFile
// opens regular files (blocking again afterwards) and refuses a FIFO, a device or a folder at once.
#include "platform/base/filedescriptor.h"

#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using tidewire::FileDescriptor;
using tidewire::openRegularFile;
using tidewire::test::TempPrefix;

bool isOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

TEST(FileDescriptor, ClosesOnceAndMovesOwnership)
{
    int raw = -1;
    {
        FileDescriptor owner(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(owner.valid());
        raw = owner.get();
        FileDescriptor moved(std::move(owner));
        EXPECT_FALSE(owner.valid());
        EXPECT_EQ(moved.get(), raw);
        FileDescriptor assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.get(), raw);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw)) << "closed when its last owner went";

    FileDescriptor replaced(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int first = replaced.get();
    replaced.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    EXPECT_FALSE(isOpen(first)) << "reset closes the one it held";

    const int released = replaced.release();
    EXPECT_FALSE(replaced.valid());
    EXPECT_TRUE(isOpen(released)) << "release gives it up without closing";
    FileDescriptor again(released);
    EXPECT_TRUE(again.close());
    EXPECT_FALSE(isOpen(released));
    EXPECT_FALSE(again.valid());
}

TEST(OpenRegularFile, OpensARegularFileBlocking)
{
    TempPrefix prefix;
    const std::string path = prefix.file("settings");
    std::ofstream(path) << "text";
    const FileDescriptor fd = openRegularFile(path, O_RDONLY);
    ASSERT_TRUE(fd.valid()) << std::strerror(errno);
    EXPECT_EQ(fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0);
    char text[8] = {};
    EXPECT_EQ(read(fd.get(), text, sizeof text), 4);
    EXPECT_STREQ(text, "text");
}

TEST(OpenRegularFile, RefusesWhatIsNotARegularFile)
{
    TempPrefix prefix;
    struct Case {
        const char* name;
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"a folder", prefix.path(), EISDIR},
        {"a device", "/dev/null", EINVAL},
        {"nothing", prefix.file("missing"), ENOENT},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_FALSE(openRegularFile(c.path, O_RDONLY).valid()) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }
    int fifoError = 0;
    EXPECT_TRUE(tidewire::test::returnsDespiteAFifoAt(prefix.file("fifo"), [&] {
        const FileDescriptor fd = openRegularFile(prefix.file("fifo"), O_RDONLY);
        fifoError = fd.valid() ? 0 : errno;
    }));
    EXPECT_EQ(fifoError, EINVAL);
    EXPECT_EQ(tidewire::openErrorText(EINVAL), "not a regular file");
}

}  // namespace
