"""The remote-configuration entries of the splash scene's analytics manager.

Each entry answers to the remote keys contained in its name and feeds one FbRemoteValues
handler. The defaults are the values the game uses until a fetch brings others (and for the
whole launch when the fetch fails); they equal the construction defaults of FbRemoteValues.
The device-policy keys "Device_Settings" and "LowEndDevices" are built in and not listed here.
"""

# DataType of QZAnalysisManager::FirebaseRemoteData.
NUMBER = 0
STRING = 1
BOOLEAN = 2
JSON = 3

# (remote key, type, default, FbRemoteValues handler)
ENTRIES = [
    ("interstitialLevelGap", NUMBER, 5, "InterstitialLevelGap"),
    ("bannerAdEnabled", BOOLEAN, True, "BannerAdEnabled"),
    ("openAdEnabled", BOOLEAN, True, "OpenAdEnabled"),
    ("interGap10Onward", NUMBER, 2, "InterGap10Onward"),
]


def remote_data(values_target):
    """The scene field remote_Data: one entry per key, listened to by the FbRemoteValues
    component whose id is `values_target`."""
    out = []
    for name, data_type, default, handler in ENTRIES:
        entry = {"name": name, "type": data_type}
        if data_type == NUMBER:
            entry["DefaultValue_Number"] = default
        elif data_type == BOOLEAN:
            entry["DefaultValue_Boolean"] = default
        elif data_type == STRING:
            entry["DefaultValue_String"] = default
        else:
            entry["DefaultValue_Json"] = default
        entry["onFetched"] = [{"target": values_target, "method": handler}]
        out.append(entry)
    return out
