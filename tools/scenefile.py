"""scenefile: the pieces of a scene file that the scene generators share (references, rectangles,
and writing the JSON compactly)."""
import json


def obj(path):
    return {"object": path}


def asset(ident):
    return {"asset": ident}


def rect(anchor, pivot, size, pos):
    return {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "pivot": pivot,
            "sizeDelta": size, "anchoredPosition": pos}


def stretch():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def compact(value, indent=0):
    """JSON with short lists and small objects kept on one line."""
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= 110 or not isinstance(value, (dict, list)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + compact(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k, ensure_ascii=False) + ": " + compact(v, indent + 2) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
