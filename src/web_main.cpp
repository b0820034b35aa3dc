// The editor in a browser page (the browser build's main.cpp).
#include "app/program.h"
#include "canvas/changes.h"
#include "hosts/web/web_host.h"
#include "joint/joint.h"

#include <string>

int main() {
  pc::web::SetUnsavedQuery(PictureHasUnsavedChanges);
  pc::web::StartWebHost();
  std::string room, key;
  if (pc::web::JoinAsked(room, key)) joint::JoinAtStart(room, key);
  int code = RunProgram();
  pc::web::StopWebHost();
  return code;
}
