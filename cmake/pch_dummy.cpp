// Empty: the target exists only to build the precompiled header once.
