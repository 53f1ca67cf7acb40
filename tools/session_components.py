"""Scene components of the session milestones, the connectivity watch and memory control.

make_assets.py places them: the two session reporters on the object that outlives the splash
(they count from the start of the app), the connectivity watch and the memory manager in the
gameplay scene, each on an object of its own.
"""

# The per-minute reporter's switches: every milestone on.
SESSION_SWITCHES = ["for1minutes", "for2minutes", "for3minutes", "for4minutes", "for5minutes",
                    "for10minutes", "for15inutes", "for20inutes", "for25inutes", "for30inutes",
                    "for35inutes", "for40inutes", "for45inutes", "for50inutes"]

# QZSessionTimeManager.SessionTimeMethods.TimedSequence: a check each second of real time.
TIMED_SEQUENCE = 0


def persistent_components(component):
    """The components added to the persistent object, after the analytics manager."""
    return [
        component("QZSessionAnalyticsManager", {name: True for name in SESSION_SWITCHES}),
        component("QZSessionTimeManager", {"sessionTimeMethod": TIMED_SEQUENCE}),
    ]


def gameplay_objects(node_type, component):
    """The objects added to the gameplay scene."""
    internet = node_type("InternetAvailability")
    internet.components.append(component("InternetAvailabilityTestScript"))
    memory = node_type("GarbageMemoryManager")
    memory.components.append(component("GarbageMemoryManager"))
    return [internet, memory]
