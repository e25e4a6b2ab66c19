// The "Student's Menu": one table describes it; a generic runner shows it
// and dispatches the chosen item.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
  MenuRecord workingCopy{};
};

// The main menu's table and runner state, reset at start-up.
MenuRecord& MainMenu();
MenuState& MainMenuState();
void ResetMainMenu();

void RunMenu(MenuRecord& table, MenuState& state);
void ExitProcedure();
void ShowItemHelp(const MenuRecord& workingCopy);

}  // namespace kq
