// The object the test programs' precompiled header (testPch.h) is built for.
