// SPDX-License-Identifier: MIT
// The one source of a precompiled-header target (qvn_precompile_test_headers): CMake compiles a
// target's header only for the languages of its sources.
