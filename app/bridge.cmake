# Map page writer and script bridge (owned by the bridge work)
