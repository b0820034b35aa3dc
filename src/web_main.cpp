// The editor in a browser page (the browser build's main.cpp).
#include "app/program.h"
#include "canvas/changes.h"
#include "hosts/web/web_host.h"

int main() {
  pc::web::SetUnsavedQuery(PictureHasUnsavedChanges);
  pc::web::StartWebHost();
  int code = RunProgram();
  pc::web::StopWebHost();
  return code;
}
