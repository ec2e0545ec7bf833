#include "app/tarnvik_app.h"

// The sheets register their openers with tarnvik::sheet_openers here, before
// the application opens its frame.
int main(int argc, char* argv[]) {
    return tarnvik::tarnvik_app::run(argc, argv);
}
