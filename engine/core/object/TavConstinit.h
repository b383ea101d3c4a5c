#pragma once
// TAV_CONSTINIT marks a global that must be constant-initialised (it is used before the first
// static constructor runs): the compiler rejects the definition when its initialiser is not a
// constant expression.
#if defined(__clang__)
#define TAV_CONSTINIT [[clang::require_constant_initialization]]
#elif defined(__GNUC__)
#define TAV_CONSTINIT __constinit
#else
#define TAV_CONSTINIT
#endif
