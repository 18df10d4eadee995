// Resource and command identifiers shared by the resource script and the code.
#pragma once

#define IDI_TALLOWICK 1
#define IDI_STATUS_MKFOLDER 11    // ImageList1 image 1: folder named after the archive
#define IDI_STATUS_NOFOLDER 12    // image 2: no such folder
#define IDI_STATUS_KEEPDIRS 13    // image 3: stored folders kept
#define IDI_STATUS_IGNOREDIRS 14  // image 4: stored folders ignored

#define IDR_FORM1_MENU 1

// The caption table: base 100 is used; the English set at base 200 is never selected.
#define IDS_CAPTION_BASE 100

// Menu commands of Form1.
#define ID_FileMenu 1000
#define ID_MnuStart 1001
#define ID_MnuFileMinusF1 1002
#define ID_MnuModeExtract 1003
#define ID_MnuModeArchive 1004
#define ID_MnuFileMinusF2 1005
#define ID_MnuFileLoadFileList 1006
#define ID_MnuFileSaveFileList 1007
#define ID_MnuFileMinusF3 1008
#define ID_MnuFiltering 1009
#define ID_MnuSort 1010
#define ID_MnuFileMinusF4 1011
#define ID_MnuQuit 1012
#define ID_ToolMenu 1020
#define ID_MnuDLLDown 1021
#define ID_MnuToolMinus 1022
#define ID_MnuErrorLog 1023
#define ID_OptionMenu 1030
#define ID_MnuOptGeneral 1031
#define ID_MnuOptExtract 1032
#define ID_MnuOptArchive 1033
#define ID_HelpMenu 1040
#define ID_MnuHelp 1041
#define ID_MnuOnlineHelp 1042
#define ID_MnuMinus 1043
#define ID_MnuAbout 1044
