// Change_States and the parsing of tuning fields. from_chars reads no locale and never throws, so a
// typo in a field leaves the value as it was instead of ending the run.
#include "game/player/change_states.h"

#include <charconv>
#include <cmath>

namespace game {

namespace {

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  // A leading '+' is a number to a player, not to from_chars.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  return s;
}

template <class T>
std::optional<T> Parse(std::string_view text) {
  const std::string_view s = Trim(text);
  if (s.empty()) return std::nullopt;
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<float> ParseFieldFloat(std::string_view text) {
  auto v = Parse<float>(text);
  if (v && !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<int> ParseFieldInt(std::string_view text) { return Parse<int>(text); }

void Change_States::ChangeSpeed(sr::InputField& field) {
  const auto speed = ParseFieldFloat(field.text());
  if (speed && PathMover) PathMover->SetSpeed(*speed);
}

}  // namespace game
