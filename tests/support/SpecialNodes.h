#pragma once

// Nodes that are not regular files, made in a test's folder (a twin of /dev/null, which only root
// may make; a FIFO; a bound unix socket), what tells that a write left a node what it was (its
// type and inode), and a group a test may give a file. Header only.

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace zubtest {

enum class NodeKind
{
    device, // a character device: major 1, minor 3, as /dev/null
    fifo,
    socket, // bound, with nobody listening: it cannot be opened
};

// 0, or the error number that kept the node from being made (EPERM for a device without root).
inline int makeNode(NodeKind kind, const std::string& path)
{
    switch (kind) {
    case NodeKind::device:
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? 0 : errno;
    case NodeKind::fifo:
        return mkfifo(path.c_str(), 0644) == 0 ? 0 : errno;
    case NodeKind::socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            return ENAMETOOLONG;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return errno;
        const int error =
            bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
        close(fd); // the node stays
        return error;
    }
    }
    return EINVAL;
}

// What a name is: its type, and which inode of which file system (a device's numbers too).
struct NodeIdentity
{
    mode_t type = 0; // S_IFREG, S_IFCHR, ...; 0: nothing by that name
    dev_t fileSystem = 0;
    ino_t inode = 0;
    dev_t device = 0;

    bool operator==(const NodeIdentity&) const = default;
};

inline NodeIdentity identityOf(const std::string& path)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0)
        return {};
    return {mode_t(info.st_mode & S_IFMT), info.st_dev, info.st_ino, info.st_rdev};
}

inline std::ostream& operator<<(std::ostream& out, const NodeIdentity& node)
{
    const char* type = node.type == S_IFREG    ? "file"
                       : node.type == S_IFCHR  ? "character device"
                       : node.type == S_IFIFO  ? "FIFO"
                       : node.type == S_IFSOCK ? "socket"
                       : node.type == S_IFLNK  ? "link"
                       : node.type == S_IFDIR  ? "folder"
                       : node.type == 0        ? "nothing"
                                               : "other";
    return out << type << " (inode " << node.inode << ")";
}

// A group other than its own that this process may give a file it owns (root: any), or -1.
inline gid_t givableGroup()
{
    if (geteuid() == 0)
        return getegid() == 54321 ? 54322 : 54321;
    std::vector<gid_t> groups(size_t(getgroups(0, nullptr) + 1));
    const int count = getgroups(int(groups.size()), groups.data());
    for (int i = 0; i < count; ++i)
        if (groups[size_t(i)] != getegid())
            return groups[size_t(i)];
    return gid_t(-1);
}

} // namespace zubtest
