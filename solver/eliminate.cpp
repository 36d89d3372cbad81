#include "solver/eliminate.h"
