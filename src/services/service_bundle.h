#pragma once

namespace services {

class Beeper;
class Process;
class TextFiles;
class Pictures;
class Random;
class Diagnostics;
class History;

// The services the game is given, one reference each: whoever holds the bundle needs the
// interfaces (services.h) only where it calls them.
struct Services {
    Beeper& beeper;
    Process& process;
    TextFiles& files;
    Pictures& pictures;
    Random& random;
    Diagnostics& diagnostics;
    History& history;
};

} // namespace services
