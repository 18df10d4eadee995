#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archivers/inspection_fixture.h"
#include "viewer/archive_tree.h"

using ArchiverDLL_TreeViewer::BuildArchiveTree;
using ArchiverDLL_TreeViewer::FolderTree;
using ArchiverDLL_TreeViewer::SplitFirstPathPart;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

using inspection::Archiver;

// Every node as its full path and, after "|", its parent's full path.
std::vector<std::wstring> Shape(const FolderTree& tree) {
  std::vector<std::wstring> shape;
  // Node 0 is the root and is not printed, so a tree with the root alone gives an empty list. The
  // order is that of the node indexes, which makes the order of adding part of each expectation.
  for (size_t i = 1; i < tree.Nodes().size(); ++i) {
    shape.push_back(tree.FullPath(i) + L"|" + tree.FullPath(tree.Nodes()[i].parent));
  }
  return shape;
}

// A "/" anywhere wins over an earlier "\": "a\b/c" splits into "a\b" and "c". Without a separator
// both halves are empty, so a bare file name such as "a" names no folder; "a/" does name one.
TEST(SplitFirstPathPart, SlashBeforeBackslash) {
  const struct {
    const wchar_t* path;
    const wchar_t* head;
    const wchar_t* rest;
  } cases[] = {
      {L"a/b/c", L"a", L"b/c"},   {L"a\\b\\c", L"a", L"b\\c"},
      {L"a\\b/c", L"a\\b", L"c"}, {L"/a", L"", L"a"},
      {L"a", L"", L""},           {L"", L"", L""},
      {L"a/", L"a", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    const auto [head, rest] = SplitFirstPathPart(c.path);
    EXPECT_EQ(head, c.head);
    EXPECT_EQ(rest, c.rest);
  }
}

// What follows the last separator is the entry itself and gets no node: "docs/img/b.png" yields
// docs and docs\img. In "a/../../b/c.txt" the walk adds a, stops at "..", and so never reaches b.
TEST(FolderTree, NodesFromEntryPaths) {
  const struct {
    std::vector<const wchar_t*> paths;
    std::vector<std::wstring> shape;
  } cases[] = {
      {{L"docs/a.txt", L"docs/img/b.png", L"c.txt"}, {L"<ROOT>\\docs|<ROOT>", L"<ROOT>\\docs\\img|<ROOT>\\docs"}},
      {{L"docs\\a.txt", L"docs\\img\\b.png", L"c.txt"}, {L"<ROOT>\\docs|<ROOT>", L"<ROOT>\\docs\\img|<ROOT>\\docs"}},
      // Repeats and a folder entry add nothing new.
      {{L"docs/a.txt", L"docs/b.txt", L"docs/", L"docs\\c.txt"}, {L"<ROOT>\\docs|<ROOT>"}},
      // An empty part ends the walk.
      {{L"/a/b"}, {}},
      {{L"a//b/c.txt"}, {L"<ROOT>\\a|<ROOT>"}},
      // "/" splits first: the first name holds the "\".
      {{L"a\\b/c/d.txt"}, {L"<ROOT>\\a\\b|<ROOT>", L"<ROOT>\\a\\b\\c|<ROOT>\\a\\b"}},
      // Names joined without a separator would share one key.
      {{L"a/bc/x", L"ab/c/x"},
       {L"<ROOT>\\a|<ROOT>", L"<ROOT>\\a\\bc|<ROOT>\\a", L"<ROOT>\\ab|<ROOT>", L"<ROOT>\\ab\\c|<ROOT>\\ab"}},
      // One name "a\b" and the two names a and b are different folders.
      {{L"a\\b/x", L"a/b/x"}, {L"<ROOT>\\a\\b|<ROOT>", L"<ROOT>\\a|<ROOT>", L"<ROOT>\\a\\b|<ROOT>\\a"}},
      // Parts that name no folder of their own end the walk.
      {{L"../x.txt", L"./y.txt", L"C:/z/w.txt", L"a/../../b/c.txt", L"d/./e", L"f/ . /g", L"h\\..\\i/j"},
       {L"<ROOT>\\a|<ROOT>", L"<ROOT>\\d|<ROOT>", L"<ROOT>\\f|<ROOT>"}},
      // A new folder typed below an existing one.
      {{L"a/x.txt", L"a\\new\\"}, {L"<ROOT>\\a|<ROOT>", L"<ROOT>\\a\\new|<ROOT>\\a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.paths.front())));
    FolderTree tree;
    // The paths of a case share one tree, so a later path meets the nodes left by earlier ones.
    for (const wchar_t* path : c.paths) tree.AddFolderNodes(path);
    EXPECT_THAT(Shape(tree), ElementsAreArray(c.shape));
  }
}

// The answer holds the indexes of new nodes only: "a/b/d/e.txt" finds a and b in place and returns
// just 3.
TEST(FolderTree, AnswersTheNodesItAddsAndFindsThemByKey) {
  FolderTree tree;
  EXPECT_THAT(tree.AddFolderNodes(L"a/b/c.txt"), ElementsAre(1u, 2u));
  EXPECT_THAT(tree.AddFolderNodes(L"a/b/d/e.txt"), ElementsAre(3u));
  EXPECT_EQ(tree.Find(tree.Nodes()[3].key), 3u);
  EXPECT_EQ(tree.Find(L"<ROOT>"), 0u);
  EXPECT_EQ(tree.FullPath(0), L"<ROOT>");
  // Clearing keeps the root at index 0 and findable by its key, and numbering starts again at 1.
  tree.Clear();
  EXPECT_EQ(tree.Nodes().size(), 1u);
  EXPECT_EQ(tree.Find(L"<ROOT>"), 0u);
  EXPECT_THAT(tree.AddFolderNodes(L"a/x"), ElementsAre(1u));
}

class ArchiveTreeTest : public inspection::InspectionTest {};

// For zip with the setting off, ZIP32J and ZIP32 must both be present for UnZip to be used; if
// either is missing, 7-ZIP32 takes over. With the setting on only 7-ZIP32 will do, and its absence
// leaves the root alone.
TEST_F(ArchiveTreeTest, TheWalkByTypePresenceAndZipSetting) {
  const struct {
    const wchar_t* name;
    std::vector<Archiver> present;
    bool use7Zip;
    const char* open;  // the open call, or "" for the root alone
  } cases[] = {
      {L"t.lzh", {Archiver::UnLha32}, false, "UnlhaOpenArchive 4194304"},
      {L"t.LZH", {Archiver::UnLha32}, false, "UnlhaOpenArchive 4194304"},
      {L"t.lzh", {Archiver::SevenZip32}, false, ""},
      {L"t.zip", {Archiver::Zip32J, Archiver::Zip32, Archiver::SevenZip32}, false, "UnZipOpenArchive 4194304"},
      {L"t.zip", {Archiver::Zip32, Archiver::SevenZip32}, false, "SevenZipOpenArchive 4194304"},
      {L"t.zip", {Archiver::Zip32J, Archiver::SevenZip32}, false, "SevenZipOpenArchive 4194304"},
      {L"t.zip", {Archiver::Zip32J, Archiver::Zip32, Archiver::SevenZip32}, true, "SevenZipOpenArchive 4194304"},
      {L"t.zip", {Archiver::Zip32J, Archiver::Zip32}, true, ""},
      {L"t.zip", {Archiver::Zip32J}, false, ""},
      {L"t.7z", {Archiver::SevenZip32}, false, "SevenZipOpenArchive 4194304"},
      {L"t.bza", {Archiver::Bga32}, false, "BgaOpenArchive 512"},
      {L"t.gza", {Archiver::Bga32}, false, "BgaOpenArchive 512"},
      {L"t.gza", {}, false, ""},
      {L"t.rk", {Archiver::RkExe, Archiver::UnLha32}, false, ""},
      {L"t.bh", {Archiver::UnLha32}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    const std::wstring path = Write(c.name, Entries({{"docs/img/a.txt", 1}, {"b.txt", 1}}));
    Present(c.present);
    Use7Zip(c.use7Zip);
    // Must come right before the build, so that the first recorded call is the open call compared
    // below.
    ClearCalls();
    FolderTree tree;
    // A leftover folder from an earlier archive: it has to vanish even when no library can be
    // asked.
    tree.AddFolderNodes(L"old/x");
    BuildArchiveTree(path, tree);
    if (*c.open) {
      // Stops here on an empty list, since front() and back() below need at least one call.
      ASSERT_FALSE(Calls().empty());
      EXPECT_EQ(Calls().front(), c.open);
      EXPECT_THAT(Calls().back(), testing::EndsWith("CloseArchive"));
      // "b.txt" lies at the top of the archive and adds no node.
      EXPECT_THAT(Shape(tree), ElementsAre(L"<ROOT>\\docs|<ROOT>", L"<ROOT>\\docs\\img|<ROOT>\\docs"));
    } else {
      EXPECT_THAT(Calls(), testing::IsEmpty());
      EXPECT_THAT(Shape(tree), testing::IsEmpty());
    }
  }
}

TEST_F(ArchiveTreeTest, AFailedOpenOrFindKeepsWhatWasRead) {
  Present({Archiver::UnLha32});
  standin::Archive archive = Entries({{"a/1", 1}, {"b/2", 1}, {"c/3", 1}});
  // Find calls count from 1, the find-first included, so a and b are read and c is not.
  archive.findResults[3] = 0x8106;  // the third find call fails
  FolderTree tree;
  BuildArchiveTree(Write(L"find.lzh", archive), tree);
  EXPECT_THAT(Shape(tree), ElementsAre(L"<ROOT>\\a|<ROOT>", L"<ROOT>\\b|<ROOT>"));

  archive.openFails = true;
  // The same tree still holds a and b from the first build; a failed open must not leave them
  // there.
  BuildArchiveTree(Write(L"open.lzh", archive), tree);
  EXPECT_THAT(Shape(tree), testing::IsEmpty());
}

}  // namespace
