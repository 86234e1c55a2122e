/*
 * The strings do more than key the registry: cambioSchermata preloads pictures from the folder
 * under image/ with the same name, so changing a value here means renaming that folder as well.
 */
#pragma once
// The names the twelve screens are registered and opened under.
namespace velmi::schermate {

inline constexpr const char* kHome = "home";
inline constexpr const char* kMyhome = "myhome";
inline constexpr const char* kImpostazioni = "impostazioni";
inline constexpr const char* kMondi = "mondi";
inline constexpr const char* kLivelli = "livelli";
inline constexpr const char* kBadge = "badge";
inline constexpr const char* kShop = "shop";
inline constexpr const char* kDialoghi = "dialoghi";
inline constexpr const char* kGioco = "gioco";
inline constexpr const char* kMinigame = "minigame";
inline constexpr const char* kFinale = "finale";
inline constexpr const char* kTheend = "theend";

} // namespace velmi::schermate
