// The editor's side of a shared picture. The picture is the room's: what the user's commands
// change goes out as the cells they changed (found by comparing the planes with what this module
// last saw in them), and the room's changes come in, in the server's order. Until the server has
// ordered a change of this user's, that change stays shown over whatever comes, so the user
// never sees it jump back; once every one is ordered, the cells are exactly the server's.
// Everything goes through the host's room connection (pc::NetSend, pc::TakeNetEvent).
#pragma once
#include <cstdint>
#include <string>

namespace joint {

// A setting of the run, like the file named on the command line: the room to join at start,
// as the window title names it, and its key. Not touched by JointReset.
void JoinAtStart(const std::string& roomLabel, const std::string& key);

void JointReset();
// After start-up, with the planes blank: joins when asked to.
void JointBegin();
bool JointActive();

// Where the main loop waits, the cursor mark shown: sends what the user changed since the last
// call, applies what came from the room, shows the other members' cursors.
void JointSync();
// Before the main loop hands input on: the other members' cursor marks come off the screen,
// so no command, dialog or undo step sees them.
void HideOtherCursors();
// At the end of the run: waits a few seconds at most for the server to order what this user
// changed last, then leaves the room.
void JointFinish();
// Something came from the room that JointSync would apply.
bool JointNewsWaiting();

// Changes of this user's the server has not yet ordered.
size_t JointPendingChanges();
// Members of the room, this editor included; 0 when not joined.
uint32_t JointMembers();
// The highest change of the room applied here.
uint64_t JointSeq();
// " – Raum NAME: verbunden, 3 im Raum" and the like; "" when no room was asked for.
std::string JointTitle();

}  // namespace joint
