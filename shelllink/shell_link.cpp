#include "shelllink/shell_link.h"

#include <cstring>

#include "common/handles.h"

namespace corvane {

namespace {

// A text of the record, read only within its field: a field filled to the brim without its NUL
// must not run on into the next one.
class FieldText {
 public:
  explicit FieldText(const char (&field)[kTextBytes]) {
    const size_t length = strnlen(field, kTextBytes);
    std::memcpy(text_, field, length);
    text_[length] = '\0';
  }
  bool Empty() const { return text_[0] == '\0'; }
  const char* Get() const { return text_; }

 private:
  char text_[kTextBytes + 1];
};

// The shortcut path within the platform's path limit, terminator included.
bool ToWidePath(const char* linkPath, wchar_t (&wide)[kTextBytes]) {
  return MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, kTextBytes) != 0;
}

// The shell-link object and its IPersistFile, released on every path before COM ends.
struct LinkObject {
  win::ComPtr<IShellLinkA> link;
  win::ComPtr<IPersistFile> file;
};

ShellLinkStatus Open(ShellLinkFactory create, LinkObject& object) {
  if (FAILED(create(object.link.Put())) || !object.link) return kLinkCreateFailed;
  if (FAILED(object.link->QueryInterface(IID_IPersistFile, object.file.PutVoid())) || !object.file) {
    return kLinkQueryFailed;
  }
  return kLinkOk;
}

// One property step: only a failure code adds its bit. "Success, but" answers (Wine's S_FALSE for
// a target that does not exist yet) are success.
bool Step(HRESULT result, ShellLinkStatus bit, ShellLinkStatus& status) {
  if (SUCCEEDED(result)) return true;
  status |= bit;
  return false;
}

// The reader's one text buffer, emptied before each read so that a call that reports success
// without writing hands on nothing of the text before.
char* Emptied(char (&buffer)[kTextBytes]) {
  std::memset(buffer, 0, sizeof buffer);
  return buffer;
}

}  // namespace

HRESULT CreateSystemShellLink(IShellLinkA** link) noexcept {
  return CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                          reinterpret_cast<void**>(link));
}

ShellLinkStatus WriteShellLink(const char* linkPath, const ShellLinkInfo& info, ShellLinkFactory create) noexcept {
  const win::ComScope com;  // a failure here does not stop the call
  LinkObject object;
  if (const ShellLinkStatus opened = Open(create, object); opened != kLinkOk) return opened;
  IShellLinkA& link = *object.link.Get();

  ShellLinkStatus status = kLinkOk;
  if (const FieldText path(info.Path); !path.Empty()) Step(link.SetPath(path.Get()), kPathBit, status);
  if (const FieldText arguments(info.Arguments); !arguments.Empty()) {
    Step(link.SetArguments(arguments.Get()), kArgumentsBit, status);
  }
  if (const FieldText folder(info.WorkingDirectory); !folder.Empty()) {
    Step(link.SetWorkingDirectory(folder.Get()), kWorkingDirectoryBit, status);
  }
  if (const FieldText icon(info.IconLocation); !icon.Empty()) {
    Step(link.SetIconLocation(icon.Get(), info.IconIndex), kIconLocationBit, status);
  }
  if (info.Hotkey != 0) Step(link.SetHotkey(info.Hotkey), kHotkeyBit, status);
  if (info.ShowCmd != 0) Step(link.SetShowCmd(info.ShowCmd), kShowCmdBit, status);

  wchar_t widePath[kTextBytes];
  if (!ToWidePath(linkPath, widePath)) return kLinkConvertFailed;
  if (FAILED(object.file->Save(widePath, TRUE))) return kLinkFileFailed;
  return status;
}

ShellLinkStatus ReadShellLink(const char* linkPath, ShellLinkInfo& info, DWORD pathFlags,
                              ShellLinkFactory create) noexcept {
  const win::ComScope com;
  LinkObject object;
  if (const ShellLinkStatus opened = Open(create, object); opened != kLinkOk) return opened;
  IShellLinkA& link = *object.link.Get();

  wchar_t widePath[kTextBytes];
  if (!ToWidePath(linkPath, widePath)) return kLinkConvertFailed;
  if (FAILED(object.file->Load(widePath, STGM_READ))) return kLinkFileFailed;

  ShellLinkStatus status = kLinkOk;
  char buffer[kTextBytes];
  WIN32_FIND_DATAA findData{};
  if (Step(link.GetPath(Emptied(buffer), kTextBytes, &findData, pathFlags), kPathBit, status)) {
    std::memcpy(info.Path, buffer, kTextBytes);
  }
  if (Step(link.GetArguments(Emptied(buffer), kTextBytes), kArgumentsBit, status)) {
    std::memcpy(info.Arguments, buffer, kTextBytes);
  }
  if (Step(link.GetWorkingDirectory(Emptied(buffer), kTextBytes), kWorkingDirectoryBit, status)) {
    std::memcpy(info.WorkingDirectory, buffer, kTextBytes);
  }
  int iconIndex = 0;
  if (Step(link.GetIconLocation(Emptied(buffer), kTextBytes, &iconIndex), kIconLocationBit, status)) {
    std::memcpy(info.IconLocation, buffer, kTextBytes);
    info.IconIndex = iconIndex;
  }
  WORD hotkey = 0;
  if (Step(link.GetHotkey(&hotkey), kHotkeyBit, status)) info.Hotkey = hotkey;
  int showCmd = 0;
  if (Step(link.GetShowCmd(&showCmd), kShowCmdBit, status)) info.ShowCmd = showCmd;
  return status;
}

}  // namespace corvane
