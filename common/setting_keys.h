// Every section and key of the settings file "Tallowick.ini" and of the status file "DllStatus.ini",
// each named once. Module4 (common/settings_file.h) reads and writes them at the moment of use.
// Section and key names match without regard to case in the files.
#pragma once

namespace Setting {

// A key of "Tallowick.ini". Its default is what the reader passes for a missing key; without one
// a missing key reads as 0 or "".
struct Key {
  const wchar_t* section;
  const wchar_t* name;
  const wchar_t* defaultValue = nullptr;
};

// The batch, the main window and the viewer.
namespace General {
inline constexpr wchar_t kSection[] = L"GENERAL";
inline constexpr Key AlwaysPath{kSection, L"AlwaysPath"};  // the folder "いつものところ"
inline constexpr Key Directory{kSection, L"Directory"};    // extract without the stored folders
inline constexpr Key EndNotice{kSection, L"EndNotice"};    // 0: completion message box
inline constexpr Key ErrorSkip{kSection, L"ErrorSkip"};
inline constexpr Key FONTSIZE{kSection, L"FONTSIZE"};  // 1: the low status bar
inline constexpr Key Left{kSection, L"Left"};          // the main window's edges in twips
inline constexpr Key Top{kSection, L"Top"};
inline constexpr Key MakeFolder4ListView{kSection, L"MakeFolder4ListView"};
inline constexpr Key OpenFolder{kSection, L"OpenFolder"};
inline constexpr Key PreScan{kSection, L"PreScan"};  // 0: pre-scan before extracting
inline constexpr Key SORT{kSection, L"SORT"};
inline constexpr Key ShowListViewer{kSection, L"ShowListViewer"};
inline constexpr Key SoundFilePath{kSection, L"SoundFilePath"};
inline constexpr Key UseSound{kSection, L"UseSound"};
inline constexpr Key TlwkStartUpMode{kSection, L"TlwkStartUpMode"};
inline constexpr Key Use7Zip{kSection, L"Use7Zip"};
inline constexpr Key Use7ZIP{kSection, L"Use7ZIP"};  // Use7Zip as the extraction settings window spells it
inline constexpr Key UseDeskTopNormal{kSection, L"UseDeskTopNormal"};
inline constexpr Key UseSendTo{kSection, L"UseSendTo"};
inline constexpr Key UseUNACE32{kSection, L"UseUNACE32"};  // no window writes it
}  // namespace General

// Normal-mode batches.
namespace ExtractNormal {
inline constexpr wchar_t kSection[] = L"EXTRACT_NORMAL";
inline constexpr Key FileNameFolder{kSection, L"FileNameFolder"};  // 0 automatic, 1 always, 2 never
inline constexpr Key OverWrite{kSection, L"OverWrite"};
inline constexpr Key DeleteArchive{kSection, L"DeleteArchive"};
inline constexpr Key TargetPlace{kSection, L"TargetPlace"};  // text of the main window's target list
}  // namespace ExtractNormal

// Easy-mode ("/DDMODE") batches.
namespace ExtractDdMode {
inline constexpr wchar_t kSection[] = L"EXTRACT_DDMODE";
inline constexpr Key FileNameFolder{kSection, L"FileNameFolder"};
inline constexpr Key DeleteArchive{kSection, L"DeleteArchive"};
}  // namespace ExtractDdMode

namespace DdMode {
inline constexpr wchar_t kSection[] = L"DDMODE";
inline constexpr Key ExtractMode{kSection, L"ExtractMode"};  // 0 desktop, 1 the archive's folder, 2 TargetPath
inline constexpr Key TargetPath{kSection, L"TargetPath"};
inline constexpr Key OverWrite{kSection, L"OverWrite"};
inline constexpr Key UseDesktop{kSection, L"UseDesktop"};  // the easy-extract desktop shortcut
}  // namespace DdMode

// The viewer's extractions.
namespace ExtractArcView {
inline constexpr wchar_t kSection[] = L"EXTRACT_ARCVIEW";
inline constexpr Key Action{kSection, L"Action"};  // double click: 0 open, 1 extract
inline constexpr Key TargetPlace{kSection, L"TargetPlace"};
inline constexpr Key Template{kSection, L"Template"};  // a special folder's name
inline constexpr Key AlwaysFolder{kSection, L"AlwaysFolder"};
inline constexpr Key OverWrite{kSection, L"OverWrite"};
}  // namespace ExtractArcView

// Shell integration.
namespace Extension {
inline constexpr wchar_t kSection[] = L"EXTENSION";
inline constexpr Key Mode{kSection, L"Mode"};  // not 0: associated archives open with "/DDMODE"
}  // namespace Extension

namespace RightClick {
inline constexpr wchar_t kSection[] = L"RightClick";
inline constexpr Key UseFolderTlwkAdd{kSection, L"UseFolderTlwkAdd"};
}  // namespace RightClick

// The main window's compression-mode lists, by text.
namespace ArchiveNormal {
inline constexpr wchar_t kSection[] = L"ARCHIVE_NORMAL";
inline constexpr Key ArchiveType{kSection, L"ArchiveType"};
inline constexpr Key ArchiveMethod{kSection, L"ArchiveMethod"};
}  // namespace ArchiveNormal

// The completion e-mail.
namespace EMail {
inline constexpr wchar_t kSection[] = L"E-Mail";
inline constexpr Key Use{kSection, L"Use"};
inline constexpr Key SMTPServer{kSection, L"SMTPServer"};
inline constexpr Key Port{kSection, L"Port"};        // 0 means 25
inline constexpr Key TimeOut{kSection, L"TimeOut"};  // seconds; 0 means 120
inline constexpr Key MailTo{kSection, L"MailTo"};
inline constexpr Key MailFrom{kSection, L"MailFrom"};
inline constexpr Key UseSMTPAUTH{kSection, L"UseSMTPAUTH"};
inline constexpr Key SMTPAUTH{kSection, L"SMTPAUTH"};  // 0 LOGIN, 1 PLAIN, 2 CRAM-MD5
inline constexpr Key SMTPUserName{kSection, L"SMTPUserName"};
inline constexpr Key SMTPPassword{kSection, L"SMTPPassword"};  // protected form
inline constexpr Key Subject{kSection, L"Subject"};
inline constexpr Key UsePOPBSMTP{kSection, L"UsePOPBSMTP"};
inline constexpr Key POPServer{kSection, L"POPServer"};
inline constexpr Key POPUserName{kSection, L"POPUserName"};
inline constexpr Key POPPassword{kSection, L"POPPassword"};  // protected form
}  // namespace EMail

// The compression options window (frmOptionArc), one section per format, with the defaults it reads.
namespace GeneralArc {
inline constexpr wchar_t kSection[] = L"GENERAL_ARC";
inline constexpr Key Use7Zip{kSection, L"Use7Zip", L"0"};  // ZIP archives made by 7-ZIP32
}  // namespace GeneralArc

namespace ArchiveLzh {
inline constexpr wchar_t kSection[] = L"ARCHIVE_LZH";
inline constexpr Key ArchiveLevel{kSection, L"ArchiveLevel", L"lh5"};
inline constexpr Key HuffmanBufferSize{kSection, L"HuffmanBufferSize", L"16384"};
}  // namespace ArchiveLzh

namespace ArchiveZip {
inline constexpr wchar_t kSection[] = L"ARCHIVE_ZIP";
inline constexpr Key ArchiveLevel{kSection, L"ArchiveLevel", L"6"};
inline constexpr Key ArchiveLevel_7z{kSection, L"ArchiveLevel_7z", L"5"};
inline constexpr Key ArchiveMethod_7z{kSection, L"ArchiveMethod_7z", L"Deflate"};
inline constexpr Key DeflateMem_7z{kSection, L"DeflateMem_7z", L"32"};
inline constexpr Key DeflatePass_7z{kSection, L"DeflatePass_7z", L"1"};
}  // namespace ArchiveZip

namespace ArchiveCab {
inline constexpr wchar_t kSection[] = L"ARCHIVE_CAB";
inline constexpr Key ArchiveType{kSection, L"ArchiveType", L"MSZIP"};
inline constexpr Key LZXArchiveLevel{kSection, L"LZXArchiveLevel", L"15"};
}  // namespace ArchiveCab

namespace Archive7z {
inline constexpr wchar_t kSection[] = L"ARCHIVE_7Z";
inline constexpr Key ArchiveLevel{kSection, L"ArchiveLevel", L"5"};
inline constexpr Key SolidMode{kSection, L"SolidMode", L"1"};
inline constexpr Key Filter{kSection, L"Filter", L"1"};
inline constexpr Key HeaderComp{kSection, L"HeaderComp", L"1"};
inline constexpr Key CompleteHeaderComp{kSection, L"CompleteHeaderComp", L"1"};
}  // namespace Archive7z

namespace ArchiveGz {
inline constexpr Key ArchiveLevel{L"ARCHIVE_GZ", L"ArchiveLevel", L"6"};
}  // namespace ArchiveGz

namespace ArchiveBz2 {
inline constexpr Key ArchiveLevel{L"ARCHIVE_BZ2", L"ArchiveLevel", L"9"};
}  // namespace ArchiveBz2

namespace ArchiveBza {
inline constexpr Key ArchiveLevel{L"ARCHIVE_BZA", L"ArchiveLevel", L"9"};
}  // namespace ArchiveBza

namespace ArchiveGza {
inline constexpr Key ArchiveLevel{L"ARCHIVE_GZA", L"ArchiveLevel", L"9"};
}  // namespace ArchiveGza

namespace ArchiveRk {
inline constexpr wchar_t kSection[] = L"ARCHIVE_RK";
inline constexpr Key ArchiveLevel{kSection, L"ArchiveLevel", L"mn1"};
inline constexpr Key WAVArchiveLevel{kSection, L"WAVArchiveLevel", L"mwn"};
}  // namespace ArchiveRk

namespace ArchiveYz2 {
inline constexpr wchar_t kSection[] = L"ARCHIVE_YZ2";
inline constexpr Key BufferSize{kSection, L"BufferSize", L"8"};
inline constexpr Key PPM{kSection, L"PPM", L"0"};
}  // namespace ArchiveYz2

namespace ArchivePaqar {
inline constexpr Key ArchiveLevel{L"ARCHIVE_PAQAR", L"ArchiveLevel", L"2"};
}  // namespace ArchivePaqar

}  // namespace Setting

namespace DllStatus {

// A key of "DllStatus.ini", the start-up probe's cache of which archivers are installed.
struct Key {
  const wchar_t* section;
  const wchar_t* name;
};

inline constexpr Key WriteDay{L"WRITEDAY", L"VALUE"};  // the probe's date
inline constexpr Key Version{L"VERSION", L"VALUE"};    // the file's format number

// "True" or "False" for each component the probe looks for, and the console programs' folders.
namespace Components {
inline constexpr wchar_t kSection[] = L"DLLSTATUS";
inline constexpr Key Basp21{kSection, L"BASP21"};
inline constexpr Key UnLha32{kSection, L"UNLHA32"};
inline constexpr Key UnZip32{kSection, L"UNZIP32"};
inline constexpr Key Zip32J{kSection, L"ZIP32J"};
inline constexpr Key Zip32{kSection, L"ZIP32"};
inline constexpr Key Cab32{kSection, L"CAB32"};
inline constexpr Key UnGCA32{kSection, L"UNGCA32"};
inline constexpr Key UnRAR32{kSection, L"UNRAR32"};
inline constexpr Key SevenZip32{kSection, L"7ZIP32"};
inline constexpr Key Yz1{kSection, L"YZ1"};
inline constexpr Key UnARJ32{kSection, L"UNARJ32"};
inline constexpr Key TAR32{kSection, L"TAR32"};
inline constexpr Key BGA32{kSection, L"BGA32"};
inline constexpr Key UnBEL32{kSection, L"UNBEL32"};
inline constexpr Key UnIMP32{kSection, L"UNIMP32"};
inline constexpr Key KTY32{kSection, L"KTY32"};
inline constexpr Key UnACEV2{kSection, L"UNACEV2"};
inline constexpr Key UnACE32{kSection, L"UNACE32"};
inline constexpr Key Yz2DEC{kSection, L"YZ2DEC"};
inline constexpr Key Yz2ENC{kSection, L"YZ2ENC"};
inline constexpr Key RKEXE{kSection, L"RKEXE"};
inline constexpr Key Paqar32{kSection, L"PAQAR32"};
inline constexpr Key UnHki32{kSection, L"UNHKI32"};
inline constexpr Key YZ2DECPath{kSection, L"YZ2DECPath"};
inline constexpr Key YZ2ENCPath{kSection, L"YZ2ENCPath"};
inline constexpr Key RKEXEPath{kSection, L"RKEXEPath"};
}  // namespace Components

}  // namespace DllStatus
