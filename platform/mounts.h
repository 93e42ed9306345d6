#pragma once
// The places a user means by "a drive" on this system.
#include <filesystem>
#include <vector>

namespace elvarin {

struct MountLayout {
    std::filesystem::path root;                         // the file-system root
    std::filesystem::path home;                         // the user's home folder
    std::vector<std::filesystem::path> volume_folders;  // folders whose sub-folders are mounted volumes
};

// "/", the home folder, and /media/<user>, /run/media/<user>, /mnt.
MountLayout system_mount_layout();

// The root, the home folder, then each volume folder's sub-folders sorted by
// name; only folders that exist, each listed once (first place kept).
std::vector<std::filesystem::path> list_mount_roots(const MountLayout& layout);
std::vector<std::filesystem::path> list_mount_roots();

}  // namespace elvarin
