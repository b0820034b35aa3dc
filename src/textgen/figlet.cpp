// Placeholder until the FIGlet converter lands.
#include "textgen/figlet.h"

bool ConvertFigletFile(const std::string&, const std::string&, std::string& error) {
  error = "FIGlet fonts are not supported yet";
  return false;
}
