// A tree's files are reached by their real location: links that stay inside
// are followed where allowed, links that lead out are refused, whatever the
// operation, and a root given as a relative path works as an absolute one.
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

#include "platform/confined_tree.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using testing::TempDir;
using testing::read_file;
using testing::write_file;
namespace fs = std::filesystem;

// Each test builds its own copy: a root "lib" holding sub/real.json, a sibling folder "outside"
// holding a secret, and four links in the root. Two of them resolve inside the root and two lead
// out of it.
struct Tree {
    TempDir dir;
    fs::path root() const { return dir / "lib"; }
    fs::path outside() const { return dir / "outside"; }
    Tree() {
        fs::create_directories(root() / "sub");
        fs::create_directories(outside());
        write_file(root() / "sub" / "real.json", "inside");
        write_file(outside() / "secret", "secret");
        // A relative target is resolved from the folder that holds the link, so this one means
        // lib/sub/real.json.
        fs::create_symlink("sub/real.json", root() / "inside_link.json");
        fs::create_symlink(outside() / "secret", root() / "outside_link");
        fs::create_directory_symlink(outside(), root() / "outdir");
        fs::create_directory_symlink("sub", root() / "indir");
    }
};

TEST(ConfinedTree, LinksAreFollowedOnlyInsideAndOnlyWhereAllowed) {
    struct Case {
        const char* path;
        FinalLink rule;
        bool allowed;
    };
    // The rule concerns the last part of the path only: indir/real.json passes under refuse
    // because the link is a folder on the way and resolves to lib/sub. outdir/secret ends in a
    // plain file, yet is refused because its folder resolves outside.
    const Case cases[] = {
        {"sub/real.json", FinalLink::refuse, true},
        {"inside_link.json", FinalLink::inside_only, true},
        {"inside_link.json", FinalLink::refuse, false},
        {"outside_link", FinalLink::inside_only, false},
        {"outdir/secret", FinalLink::refuse, false},
        {"indir/real.json", FinalLink::refuse, true},
        {"sub/../../outside/secret", FinalLink::refuse, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh tree for each case, since an allowed write leaves "new" in real.json.
        Tree t;
        const ConfinedTree tree(t.root());
        const fs::path p = t.root() / c.path;
        if (c.allowed) {
            EXPECT_NO_THROW(tree.read(p, c.rule));
            EXPECT_NO_THROW(tree.write(p, "new", c.rule));
            // Every allowed path resolves to this one file, so a write through a link must land in
            // its target.
            EXPECT_EQ(read_file(t.root() / "sub" / "real.json"), "new");
        } else {
            EXPECT_THROW(tree.read(p, c.rule), std::runtime_error);
            EXPECT_THROW(tree.write(p, "new", c.rule), std::runtime_error);
            EXPECT_THROW(tree.append(p, "new", Durability::fast), std::runtime_error);
            EXPECT_THROW(tree.link_or_copy(t.outside() / "secret", p), std::runtime_error);
        }
        EXPECT_EQ(read_file(t.outside() / "secret"), "secret");
        // A write that replaced the link by a plain file would pass the content check above and
        // fail here.
        EXPECT_TRUE(fs::is_symlink(t.root() / "inside_link.json"));
    }
}

TEST(ConfinedTree, RemovingALinkRemovesTheLinkAndFoldersStayInside) {
    Tree t;
    const ConfinedTree tree(t.root());
    EXPECT_TRUE(tree.remove(t.root() / "outside_link"));
    // symlink_status looks at the link itself, where a plain exists() would follow it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.root() / "outside_link")));
    EXPECT_EQ(read_file(t.outside() / "secret"), "secret");
    EXPECT_THROW(tree.remove(t.root() / "outdir" / "secret"), std::runtime_error);
    EXPECT_THROW(tree.make_folders(t.root() / "outdir" / "new"), std::runtime_error);
    EXPECT_FALSE(fs::exists(t.outside() / "new"));
    // indir leads to sub, so the new folders must appear there.
    tree.make_folders(t.root() / "indir" / "a" / "b");
    EXPECT_TRUE(fs::is_directory(t.root() / "sub" / "a" / "b"));
}

TEST(ConfinedTree, ARootGivenRelativeIsTheSameTree) {
    Tree t;
    const fs::path cwd = fs::current_path();
    // The relative root "lib" is resolved against the current folder, which belongs to the whole
    // process, so it is put back at the end.
    fs::current_path(t.dir.path());
    {
        const ConfinedTree tree("lib");
        EXPECT_EQ(tree.read(fs::path("lib") / "sub" / "real.json", FinalLink::refuse), "inside");
        EXPECT_EQ(tree.read(t.root() / "inside_link.json", FinalLink::inside_only), "inside");
        EXPECT_THROW(tree.read(fs::path("lib") / "outside_link", FinalLink::inside_only), std::runtime_error);
    }
    fs::current_path(cwd);
}

}  // namespace
}  // namespace elvarin
