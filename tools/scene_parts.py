"""The pieces of scene and template documents that the asset modules share: a component entry
and a UI element's component, as written to a file."""


def component(type_name, fields=None, component_id=None):
    c = {"type": type_name}
    if component_id:
        c["id"] = component_id
    if fields:
        c["fields"] = fields
    return c


def ui(type_name, anchor, size, color, offset=None, **fields):
    f = {"anchor": list(anchor), "size": list(size), "color": color}
    if offset:
        f["offset"] = list(offset)
    f.update(fields)
    return component(type_name, f)
