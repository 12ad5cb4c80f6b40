#pragma once

#include "dialogs/Dialogs.hpp"
