// The "Student's Menu": one table describes it; a generic runner shows it
// and dispatches the chosen item.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/menu.h"

namespace kq {

using MenuProcedure = void (*)();

struct MenuItemRecord {
  bool disabled;
  std::string name;
  std::string nameSuffix;
  std::array<std::string, 3> helpLines;
  bool clearsScreen;
  MenuProcedure procedure;
};

struct MenuRecord {
  uint16_t column;
  uint16_t row;
  uint16_t menuNumber;
  int32_t currentItem;
  std::string title;
  std::string subtitle;
  std::array<MenuItemRecord, 7> items;
  MenuProcedure exitProcedure;
};

struct MenuState {
  uint8_t selectKey = 0;
  uint8_t itemCount = 0;
  std::unique_ptr<kit::PickList> menu;  // rebuilt on every display
  MenuRecord workingCopy{};
};

// The main menu's table and runner state, reset at start-up.
MenuRecord& MainMenu();
MenuState& MainMenuState();
void ResetMainMenu();

void RunMenu(MenuRecord& table, MenuState& state);
// Draws the two-line header box from the working copy's title and subtitle.
void HeaderBox(const MenuRecord& workingCopy);
// Builds the list from the working copy and waits until Enter, Escape or
// Alt-X; sets LastKey to 13, 27 or 45 and keeps the menu on the screen.
void BuildAndChoose(MenuState& state);
void ExitProcedure();
void ShowItemHelp(const MenuRecord& workingCopy);

}  // namespace kq
