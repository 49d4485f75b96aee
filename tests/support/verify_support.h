// Small models for the model check's tests, written as the seven model files
// by Save, and helpers that take "ERRORS.FEA" and the joint file apart by lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/model_files.h"
#include "tests/support/stiff_models.h"
#include "tests/support/test_support.h"

namespace frame::verify::check_support {

using frame::test_support::kFixed;
using frame::test_support::Save;

inline MemberRecord Beam(std::int32_t MNO, std::int32_t JA, std::int32_t JB, std::int32_t JZ, std::int32_t MSEC = 1,
                         std::int32_t MMAT = 1) {
  return {MNO, JA, JB, JZ, MSEC, MMAT, 0, 0, 0.0f, 0.0f};
}

inline MemberRecord Link(std::int32_t MNO, std::int32_t master, std::int32_t slave) {
  return {MNO, master, slave, 0, kRigidLinkSection, 0, 0, 0, 0.0f, 0.0f};
}

inline RestraintRecord Restraint(std::int32_t NODEID, std::array<std::int32_t, 6> IREST = kFixed) {
  return {NODEID, IREST, {}};
}

// A model with one section, one material and one load case without loads.
inline Model EmptyModel(const std::string& title) { return test_support::SmallModel(title, "DEAD LOAD"); }

// The portal that the error-list tests vary: columns 1-2 and 3-4, the beam
// 2-3, column bases 1 and 4 and the Z-axis joint 5 fully fixed.
inline Model Portal() {
  Model model = EmptyModel("PORTAL FOR THE CHECK");
  model.joints = {{1, 0, 0, 0, 0}, {2, 0, 10, 0, 0}, {3, 10, 10, 0, 0}, {4, 10, 0, 0, 0}, {5, 0, 0, 10, 0}};
  model.members = {Beam(1, 1, 2, 5), Beam(2, 2, 3, 5), Beam(3, 3, 4, 5)};
  model.restraints = {Restraint(1), Restraint(4), Restraint(5)};
  return model;
}

// Text records ended by CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The line of a general title in the error list: two blanks and the title
// filled to 64 characters.
inline std::string TitleLine(const std::string& title) { return "  " + title + std::string(64 - title.size(), ' '); }

// Where the line `line` starts in the text, or npos.
inline std::size_t LineStart(const std::string& text, const std::string& line, std::size_t from = 0) {
  if (from == 0 && text.rfind(line + "\r\n", 0) == 0) return 0;
  const std::size_t at = text.find("\r\n" + line + "\r\n", from == 0 ? 0 : from - 2);
  return at == std::string::npos ? at : at + 2;
}

// What the text holds from the line `from` (included) to the end.
inline std::string From(const std::string& text, const std::string& from) {
  const std::size_t start = LineStart(text, from);
  return start == std::string::npos ? std::string() : text.substr(start);
}

// What the text holds from the line `from` (included) up to the next line
// `to` (not included; an empty `to` is the next empty line).
inline std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = LineStart(text, from);
  if (start == std::string::npos) return {};
  const std::size_t end = LineStart(text, to, start + from.size() + 2);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

inline std::string ErrorList() { return test_support::FileBytes("ERRORS.FEA"); }

inline const char* const kColourAndStop = "\x1b[44;37;1m\r\nStop - Program terminated.\r\n\r\n";

}  // namespace frame::verify::check_support
