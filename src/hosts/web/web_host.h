// The browser host: the page's canvas shows the emulated screen, its key and mouse events
// become keystrokes and mouse events, waits give the browser its turn (ASYNCIFY), the speaker
// plays through WebAudio, C: is a folder kept in IndexedDB and D: the shipped font modules.
// The JavaScript half is web/page.js; it queues events and never calls into the program.
#pragma once
#include <string>

namespace pc::web {

// Mounts C: (loading what IndexedDB holds), installs the host, resets the machine.
void StartWebHost();
// The program has ended: the page says so.
void StopWebHost();
// How the host learns whether leaving the page would lose work (the program above knows).
void SetUnsavedQuery(bool (*unsaved)());
// The room the page's address asks to join (#join=ws://HOST:PORT/ROOM&key=KEY): its name and
// key; the page connects to it itself, and its reports come to the program as the desktop's do.
bool JoinAsked(std::string& room, std::string& key);

}  // namespace pc::web
