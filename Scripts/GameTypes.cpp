// Game types register themselves next to their definitions (ENGINE_REGISTER_TYPE).
