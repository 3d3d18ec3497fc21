// Resource and command identifiers of the Parvelle demo.
#pragma once

#define IDS_APP_TITLE 103
#define IDD_ABOUTBOX 103
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDI_PARVELLE 107
#define IDI_PARVELLE2 108
#define IDC_PARVELLE 109
#define IDI_SMILE 129
#define IDI_SAD 130
#define IDM_ADDMESSAGE 131
#define IDM_SELECTCHARACTERS 132
#define IDM_COPYMARKUP 137
#define IDI_TONGUE 133
#define IDI_WINK 134
#define IDI_SURPRISED 135
#define IDI_GRIN 136

// The About box's picture.
#define IDC_ABOUTICON 2

// The main window's children that tests and screen readers tell apart by
// their identifiers: the input box and the find bar's windows.
#define IDC_INPUTBOX 140
#define IDC_FINDBAR 141
#define IDC_FINDLABEL 142
#define IDC_FINDBOX 143
#define IDC_FINDCOUNT 144
