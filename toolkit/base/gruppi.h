#pragma once
// The tween groups by name. A screen starts its tweens in these groups and its teardown cancels them by
// name; a group that two screens or pop-ups share is cancelled by either.
namespace velmi {

// A screen's own animations: the press of its buttons, its entrances and exits.
inline constexpr const char* kGruppoAnim = "animGroup";
// What a new touch or the closing of a pop-up stops: a strip's snap, the pause pop-up's controls, the
// level's moving effects.
inline constexpr const char* kGruppoMove = "animGroupMove";
// The controls of the pause pop-up's confirmation.
inline constexpr const char* kGruppoMoveConf = "animGroupMoveConf";
// The switch's bubbles, which outlive the screen they cover.
inline constexpr const char* kGruppoBolle = "animGroupBolle";
// The sparkles of the level's armed object.
inline constexpr const char* kGruppoPlin = "animGroupPlin";
// The level's praise, "+N" and banners: closing the pause pop-up cancels the moving group, and a "+N" cut
// short there would stay on the field.
inline constexpr const char* kGruppoFesta = "animGroupFesta";
// The exit pop-up's presses: closing it stops them and nothing of the screen under it, whose entrance,
// bobbing or transformation goes on to its end as if the question had never been asked.
inline constexpr const char* kGruppoChiusura = "animGroupChiusura";
// The profile screen's girl afloat, whom a pop-up that cancels the screen's animations leaves alone.
inline constexpr const char* kGruppoAmica = "animGroupAmica";

} // namespace velmi
