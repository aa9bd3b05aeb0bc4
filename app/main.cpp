// recplay's entry: the whole program is runRecplay.
#include "app/recplay_main.h"

int main(int argc, char** argv) {
    return app::runRecplay(argc, argv);
}
