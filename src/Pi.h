// The one value of pi the whole program uses: the double nearest to it.
#ifndef PELVANOR_PI_H
#define PELVANOR_PI_H

constexpr double kPi = 3.141592653589793;

#endif
