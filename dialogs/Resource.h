// The library's resource ids: its three dialog templates and their controls, and the template id
// of its choice boxes (laid out for each box). Ids of different
// dialogs may repeat (14521 is Default in the editor and the name box in the New Calendar
// dialog); within a template each is unique. Labels and frames have the id -1 (IDC_STATIC).
#pragma once

namespace workcal {

constexpr int IDC_STATIC = -1;

// "Calendar Editor"
constexpr unsigned IDD_CALENDAR_EDITOR = 14129;
constexpr int IDC_COMBO_CALENDAR = 14500;
constexpr int IDC_CANVAS = 14501;
constexpr int IDC_FROM1 = 14502;
constexpr int IDC_FROM2 = 14503;
constexpr int IDC_FROM3 = 14504;
constexpr int IDC_TO1 = 14505;
constexpr int IDC_TO2 = 14506;
constexpr int IDC_TO3 = 14507;
constexpr int IDC_COMBO_MONTH = 14508;
constexpr int IDC_COMBO_YEAR = 14509;
constexpr int IDC_BUTTON_NEW = 14510;
constexpr int IDC_BUTTON_DELETE = 14511;
constexpr int IDC_SCROLL_MONTH = 14512;
constexpr int IDC_FROM4 = 14513;
constexpr int IDC_TO4 = 14514;
constexpr int IDC_FROM5 = 14515;
constexpr int IDC_TO5 = 14516;
constexpr int IDC_LEGEND_WORKING = 14517;
constexpr int IDC_LEGEND_NONWORKING = 14518;
constexpr int IDC_LEGEND_EXCEPTION = 14519;
constexpr int IDC_BUTTON_APPLY = 14520;
constexpr int IDC_BUTTON_DEFAULT = 14521;
constexpr int IDC_BUTTON_CLEAR = 14522;
// The command that opens the holiday dialog; no control of the editor's template has it.
constexpr int IDC_COMMAND_HOLIDAY = 3;

// "New Calendar"
constexpr unsigned IDD_NEW_CALENDAR = 14131;
constexpr int IDC_EDIT_NAME = 14521;
constexpr int IDC_RADIO_BLANK = 14522;
constexpr int IDC_RADIO_COPY = 14523;
constexpr int IDC_COMBO_COPY_FROM = 14524;

// "Holiday/Cyclic Event Dialog" (a mock-up)
constexpr unsigned IDD_HOLIDAY = 14132;
constexpr int IDC_RADIO_EVERY_MONTH = 14525;
constexpr int IDC_RADIO_CHOSEN_MONTH = 14526;
constexpr int IDC_COMBO_MONTH_OF_YEAR = 14527;
constexpr int IDC_COMBO_DAY_OF_MONTH = 14529;
constexpr int IDC_RADIO_THE_WEEKDAY = 14531;
constexpr int IDC_RADIO_EVERY_WEEKDAY = 14532;
constexpr int IDC_COMBO_WEEKDAY = 14533;
constexpr int IDC_COMBO_WEEKDAY_NUMBER = 14535;
constexpr int IDC_CHECK_DAY_TO_LAST = 14536;
constexpr int IDC_CHECK_WEEKDAY_TO_LAST = 14537;
constexpr int IDC_RADIO_DAY_IS = 14545;
constexpr int IDC_RADIO_WEEKDAY_IS = 14548;
constexpr int IDC_RADIO_DAY_IS_NOT = 14551;
constexpr int IDC_RADIO_WEEKDAY_IS_NOT = 14552;
constexpr int IDC_CHECK_AND = 14553;
constexpr int IDC_STATIC_OF_THE_MONTH = 14554;
constexpr int IDC_STATIC_THE = 14555;
constexpr int IDC_STATIC_DAY_OF_THE_MONTH = 14556;

// A choice box (ChoiceBox.h): its text; its buttons have the ids of their choices.
constexpr unsigned IDD_CHOICE_BOX = 14140;
constexpr int IDC_CHOICE_TEXT = 14600;
constexpr int IDC_CHOICE_LIST = 14601;
constexpr int IDC_CHOICE_AFTER = 14602;

}  // namespace workcal
