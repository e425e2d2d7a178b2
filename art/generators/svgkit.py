"""What every picture generator here writes with: an SVG document around a
body, and a file written with its folders made."""
import os


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


def svg(width, height, body, comment, left=0, top=0):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="{left} {top} {width} {height}">\n  <!-- {comment}; no text. -->\n{body}</svg>\n')
