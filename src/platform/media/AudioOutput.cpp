#include "AudioOutput.h"
