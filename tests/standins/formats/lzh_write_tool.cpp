// Writes an LZH archive of a folder with the stand-ins' own LZH writer, for the check that an
// independent program reads it back: lzh_write_tool SOURCE_FOLDER ARCHIVE.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "standins/formats/lzh.h"

namespace {

using standin::formats::NewMember;

// Packs a folder tree into one LZH archive and prints how many members and bytes it has. Collect
// walks the tree and loads each file whole through ReadWhole, then main passes the list to Create
// and writes the finished bytes. Everything is held in memory until then. The exit code is 2 for
// wrong arguments and 1 when reading, creating or writing fails.
bool ReadWhole(const std::wstring& path, std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return true;
}

// Folders first, then their files, named relative to the source folder with "/".
bool Collect(const std::wstring& folder, const std::wstring& prefix, std::vector<NewMember>& out) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::wstring name = found.cFileName;
    // Following these two would walk the same folder again without end.
    if (name == L"." || name == L"..") continue;
    NewMember m;
    m.name = prefix + name;
    FILETIME local;
    // DOS times are local, so the UTC file time is converted first.
    FileTimeToLocalFileTime(&found.ftLastWriteTime, &local);
    FileTimeToDosDateTime(&local, &m.date, &m.time);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      m.attributes = standin::formats::kFolder;
      // Added before the recursion, so a folder always precedes its contents. It is copied, not
      // moved, because m.name is still needed as the prefix.
      out.push_back(m);
      ok = ok && Collect(folder + L"\\" + name, m.name + L"/", out);
    } else {
      // The first failure ends the loop, and the search handle is still closed below.
      ok = ok && ReadWhole(folder + L"\\" + name, m.data);
      out.push_back(std::move(m));
    }
  } while (ok && FindNextFileW(find, &found));
  FindClose(find);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lzh_write_tool SOURCE_FOLDER ARCHIVE\n");
    return 2;
  }
  const auto wide = [](const char* s) {
    // The length -1 makes the count include the terminating zero, which pop_back removes again.
    std::wstring w(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, s, -1, w.data(), static_cast<int>(w.size()));
    w.pop_back();
    return w;
  };
  std::vector<NewMember> members;
  if (!Collect(wide(argv[1]), L"", members)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string archive = standin::formats::lzh::Create(members);
  FILE* f = _wfopen(wide(argv[2]).c_str(), L"wb");
  // An empty result means that Create refused a name, so it is reported like a failed write.
  if (archive.empty() || !f || std::fwrite(archive.data(), 1, archive.size(), f) != archive.size()) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    if (f) std::fclose(f);
    return 1;
  }
  std::fclose(f);
  std::printf("%u members, %u bytes\n", static_cast<unsigned>(members.size()), static_cast<unsigned>(archive.size()));
  return 0;
}
