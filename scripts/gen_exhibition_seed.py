#!/usr/bin/env python3
"""Writes the sample exhibition under data/exhibition/ (categories, exhibitors
with their stalls, the event schedule, branding sets, countries, demo visitors).

The output is committed; run this again only to change the sample. It is
deterministic: the same script always writes the same files.

Addresses that start with "/" are paths on the exhibition backend; the server
puts its own base URL in front of them when it answers.
"""

import json
import random
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent / "data" / "exhibition"
STAMP = "2024-11-20T09:30:00.000000Z"
rng = random.Random(2020)

CATEGORIES = [
    ("Made in Bangladesh", "made-in-bangladesh"),
    ("e-Governance", "e-governance"),
    ("Mobile & Software Innovation", "mobile-software-innovation"),
    ("Special Zone", "special"),
    ("BPO", "bpo"),
    ("Start-up Zone", "start-up-zone"),
    ("e-Commerce", "e-commerce"),
    ("Tovan Zone", "tovan-zone"),
]

# Fictional companies per zone: (company name, what it does).
COMPANIES = {
    "made-in-bangladesh": [
        ("Padma Electronics Ltd.", "assembles smartphones and tablets in Gazipur for the home market"),
        ("Meghna Circuits", "designs and prints circuit boards for local device makers"),
        ("Jamuna Laptop Works", "builds rugged laptops for schools and field offices"),
        ("Karnaphuli Semiconductor", "packages power chips for solar controllers"),
        ("Teesta Smart Devices", "makes smart meters for electricity and gas utilities"),
        ("Surma Robotics", "produces warehouse robots and conveyor controllers"),
        ("Rupsha Displays", "assembles LED panels and digital signage"),
        ("Sonargaon Wearables", "designs fitness bands and health trackers"),
        ("Delta Cable Industries", "manufactures fibre-optic and copper network cable"),
    ],
    "e-governance": [
        ("CivicStack Bangladesh", "builds citizen service portals for city corporations"),
        ("Lalbagh Registry Systems", "digitises land records and mutation workflows"),
        ("Union Digital Centre Services", "runs the software behind rural service centres"),
        ("Nagorik Identity Labs", "provides identity verification for public services"),
        ("OpenBudget Analytics", "publishes public spending data as open dashboards"),
        ("Paharpur GovCloud", "hosts government workloads in local data centres"),
        ("eFile Secretariat", "automates file movement and approvals in ministries"),
        ("Sheba Grievance Desk", "handles citizen complaints with tracking and SLAs"),
        ("Mahasthan Census Tech", "collects survey data offline on tablets"),
    ],
    "mobile-software-innovation": [
        ("Tech Valley Ltd.", "develops mobile apps for banks and telecom operators"),
        ("Bright Tech", "builds cross-platform apps and design systems"),
        ("Buriganga Code Works", "offers quality assurance and test automation"),
        ("Kuakata Cloud Apps", "makes SaaS tools for small retailers"),
        ("Dhanshiri AI Studio", "trains Bangla language models for chat and search"),
        ("Shitalakshya Games", "publishes casual mobile games with local stories"),
        ("Pixel Bazaar", "creates AR filters and mobile camera effects"),
        ("Boishakhi Maps", "provides offline maps and routing for delivery fleets"),
        ("Nodi Fintech", "builds mobile wallets and payment SDKs"),
    ],
    "special": [
        ("National ICT Skills Academy", "trains young people in software and networking"),
        ("Women in Tech Bangladesh", "mentors women engineers and founders"),
        ("Digital Health Alliance", "connects rural clinics through telemedicine"),
        ("Agri Sense Network", "gives farmers weather and crop advice by SMS"),
        ("Inclusive Access Lab", "builds accessible apps for people with disabilities"),
        ("Climate Data Commons", "shares flood and cyclone data with responders"),
        ("School Connect Initiative", "brings connected classrooms to char areas"),
        ("Open Source Bangladesh", "supports local open-source communities"),
        ("Cyber Safe Youth", "teaches online safety in schools"),
    ],
    "bpo": [
        ("Sylhet Contact Centre", "runs multilingual customer support around the clock"),
        ("Chattogram Data Services", "handles data entry and document processing"),
        ("Rajshahi Transcription Hub", "transcribes and subtitles audio and video"),
        ("Khulna Back Office", "provides accounting and payroll outsourcing"),
        ("Barishal Annotation Works", "labels images and text for machine learning"),
        ("Rangpur Helpdesk", "offers IT helpdesk and remote support"),
        ("Comilla Claims Processing", "processes insurance and medical claims"),
        ("Mymensingh Content Studio", "moderates content for online platforms"),
        ("Bogura Remote Staffing", "supplies remote office staff to small firms"),
    ],
    "start-up-zone": [
        ("Rickshaw Ride", "matches riders with electric rickshaws by app"),
        ("Krishi Bazaar", "sells farm produce straight to city buyers"),
        ("Pathshala Online", "streams lessons for secondary-school students"),
        ("Daktar Now", "books doctor video calls in minutes"),
        ("Tiffin Box", "delivers home-cooked lunches to offices"),
        ("Solar Ghar", "rents solar home systems by mobile payment"),
        ("Job Sheba", "matches blue-collar workers with employers"),
        ("Mati Sensors", "sells soil sensors that text their readings"),
        ("Bhromon Trips", "plans and books trips across the country"),
    ],
    "e-commerce": [
        ("Haat Online", "runs a marketplace for village artisans"),
        ("Dokan Cloud", "gives shops a ready-made online store"),
        ("Courier Bondhu", "offers same-day parcel delivery in Dhaka"),
        ("Taka Pay Gateway", "processes card and mobile-wallet payments"),
        ("Shari House", "sells handloom saris from Tangail and Rajshahi"),
        ("Boi Mela Books", "sells Bangla books online with home delivery"),
        ("Fresh Machh", "delivers fresh fish from Chandpur"),
        ("Gadget Ghor", "sells phones and accessories with warranty"),
        ("Nakshi Crafts", "exports nakshi kantha and jute crafts"),
    ],
}

FIRST_NAMES = ["Ayesha", "Rahim", "Nusrat", "Tanvir", "Farhana", "Imran", "Sadia", "Kamal", "Mitu", "Arif",
               "Shirin", "Fahim", "Rupa", "Sajid", "Nabila", "Zahid", "Tania", "Rakib", "Lamia", "Hasan"]
LAST_NAMES = ["Rahman", "Hossain", "Islam", "Ahmed", "Chowdhury", "Khan", "Akter", "Sarker", "Das", "Begum",
              "Karim", "Haque", "Uddin", "Siddique", "Roy"]
CITIES = ["Dhaka", "Chattogram", "Sylhet", "Khulna", "Rajshahi", "Barishal", "Rangpur", "Mymensingh",
          "Gazipur", "Cumilla"]
PALETTE = ["#0B6E4F", "#08A045", "#C81D25", "#1E3A8A", "#F59E0B", "#7C3AED", "#0EA5E9", "#DB2777",
           "#14B8A6", "#EA580C", "#334155", "#65A30D"]
FLOORS = ["#E5E7EB", "#D6D3D1", "#F3F4F6", "#CBD5E1", "#E7E5E4", "#FAFAF9"]
WALLS = ["#FFFFFF", "#F8FAFC", "#FEF3C7", "#ECFDF5", "#EFF6FF", "#FDF2F8"]
SIZES = ["large", "large", "medium", "medium", "medium", "small", "small", "small", "small"]
# One zone has a large stall more than a hall holds, so that its halls page.
PAGED_ZONE = "e-commerce"
PAGED_SIZES = ["large", "large", "large", "medium", "medium", "small", "small", "small", "small"]


def slugify(text):
    out = []
    for ch in text.lower():
        if ch.isalnum():
            out.append(ch)
        elif out and out[-1] != "-":
            out.append("-")
    return "".join(out).strip("-")


def write(name, data):
    path = ROOT / name
    path.write_text(json.dumps(data, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")


def categories():
    out = []
    for i, (title, slug) in enumerate(CATEGORIES, start=1):
        out.append({
            "id": i, "title": title, "slug": slug, "icon_path": f"/media/art/icon/{slug}.png",
            "order_index": i, "parent_id": 0, "created_at": STAMP, "updated_at": STAMP,
        })
    return out


def exhibitors():
    out = []
    next_id = 1
    for cat_index, (_, cat_slug) in enumerate(CATEGORIES, start=1):
        for n, (company, what) in enumerate(COMPANIES.get(cat_slug, [])):
            slug = slugify(company)
            person = f"{FIRST_NAMES[(next_id * 7) % len(FIRST_NAMES)]} {LAST_NAMES[(next_id * 5) % len(LAST_NAMES)]}"
            size = (PAGED_SIZES if cat_slug == PAGED_ZONE else SIZES)[n]
            brand = PALETTE[(next_id * 5) % len(PALETTE)]
            gender = "male" if next_id % 2 else "female"
            phone = "+8801" + str(rng.choice([3, 5, 7, 8, 9])) + f"{rng.randrange(10**7, 10**8)}"
            videos = [f"/media/video/showcase-{((next_id + k) % 3) + 1}.mp4" for k in range(3)]
            out.append({
                "id": next_id,
                "user_id": 100 + next_id,
                "name": person,
                "slug": slug,
                "company_name": company,
                "logo": f"/media/art/logo/{slug}.png",
                "phone_number": phone,
                "email": f"contact@{slug}.example.com",
                "location": f"{CITIES[next_id % len(CITIES)]}, Bangladesh",
                "banner": f"/media/art/banner/{slug}.png",
                "video": videos[0],
                "description": f"{company} {what}.",
                "website": f"https://{slug}.example.com/",
                "created_at": STAMP,
                "updated_at": STAMP,
                "stall": {
                    "id": next_id,
                    "exhibitor_id": next_id,
                    "stall_category_id": cat_index,
                    "stall_size": size,
                    "brand_color": brand,
                    "floor_color": FLOORS[next_id % len(FLOORS)],
                    "wall_color": WALLS[(next_id * 3) % len(WALLS)],
                    "audio_clip": f"/media/audio/stall-radio-{(next_id % 3) + 1}.mp3",
                    "logo_1": f"/media/art/logo/{slug}.png",
                    "logo_2": f"/media/art/logo-small/{slug}.png",
                    "banner_1": f"/media/art/banner/{slug}-1.png",
                    "banner_2": f"/media/art/banner/{slug}-2.png",
                    "banner_3": f"/media/art/banner/{slug}-3.png",
                    "banner_4": f"/media/art/banner/{slug}-4.png",
                    "brochure": f"/media/brochures/{slug}.pdf",
                    "video_1": videos[0],
                    "video_2": videos[1],
                    "video_3": videos[2],
                    "meeting_link": f"/pages/meeting/{slug}",
                    "product_live_link": f"/pages/product-live/{slug}",
                    "agent_gender": gender,
                    "agent_dress": "dress1" if (next_id // 2) % 2 == 0 else "dress2",
                    "agent_color_upper": brand,
                    "agent_color_lower": PALETTE[(next_id * 5 + 4) % len(PALETTE)],
                    "agent_mask": next_id % 4 == 0,
                    "agent_sunglass": next_id % 3 == 0,
                    "created_at": STAMP,
                    "updated_at": STAMP,
                },
            })
            next_id += 1
    return out


ROOMS = [("Padma Hall", "padma-hall"), ("Meghna Hall", "meghna-hall"), ("Jamuna Hall", "jamuna-hall")]
SLOTS = [("10:00 AM", "11:00 AM"), ("12:00 PM", "1:00 PM"), ("3:00 PM", "4:00 PM")]
WEBINAR_TOPICS = [
    "Building a Smart Bangladesh", "Cloud for Public Services", "Cyber Security for Banks",
    "AI in Bangla Language Technology", "Fintech and Financial Inclusion", "Startups and Venture Funding",
    "Skills for the Digital Economy", "Data Centres and Green IT", "E-commerce Logistics",
    "Telemedicine at Scale", "Open Data and Transparency", "Semiconductor Design at Home",
    "5G and the Next Network", "Digital Payments for Merchants", "Agritech for Smallholders",
    "Women Founders in Tech", "Software Export Markets", "IoT for Utilities",
    "Designing for Accessibility", "Blockchain in Supply Chains", "Robotics in Garments",
    "EdTech after the Pandemic", "Protecting Personal Data", "Games and Creative Tech",
    "Freelancing and Remote Work", "Smart Cities and Mobility", "Climate Tech and Resilience",
]
ORGS = ["Dhaka University", "BUET", "Bangladesh Computer Council", "BASIS", "ICT Division", "a2i",
        "North South University", "BRAC University", "Grameen Digital", "SUST"]
TITLES = ["Professor", "Chief Technology Officer", "Managing Director", "Head of Research", "Founder and CEO",
          "Senior Engineer", "Policy Adviser", "Director"]


def speaker(i):
    name = f"{FIRST_NAMES[(i * 3 + 1) % len(FIRST_NAMES)]} {LAST_NAMES[(i * 7 + 2) % len(LAST_NAMES)]}"
    org = ORGS[i % len(ORGS)]
    title = TITLES[i % len(TITLES)]
    slug = slugify(name) + f"-{i}"
    return {
        "name": name,
        "slug": slug,
        "image": f"/media/art/speaker/{slug}.png",
        "designation": title,
        "organization": org,
        "country": "Bangladesh",
        "short_bio": f"{title} at {org}.",
        "bio": f"{name} is {title.lower()} at {org} and has worked on digital services in Bangladesh "
               f"for more than {8 + i % 12} years, speaking regularly on technology and policy.",
    }


def events():
    days = [{"title": f"Day {d}", "slug": f"day-{d}", "day_offset": d} for d in (1, 2, 3)]
    rooms = [{"title": t, "slug": s} for t, s in ROOMS]
    out = []
    next_id = 1
    speaker_no = 0

    def add(kind, title, day, room, start, end, short, live=False, recorded=False, topics=(), speakers=()):
        nonlocal next_id
        slug = slugify(title)
        out.append({
            "id": next_id,
            "title": title,
            "slug": slug,
            "thumb": f"/media/art/thumb/{slug}.png",
            "image": f"/media/art/image/{slug}.png",
            "short_content": short,
            "content": short + " The talk is streamed live in the app and recorded for later viewing.",
            "start_time": start,
            "end_time": end,
            "type": kind,
            "day": day,
            "room": room,
            "recorded_video": "/media/video/showcase-2.mp4" if recorded else "",
            "live_video": "/media/video/live-stream.mp4" if live else "",
            "topics": [{"title": t, "slug": slugify(t)} for t in topics],
            "speakers": list(speakers),
        })
        next_id += 1

    add("special-events", "Opening Ceremony", "day-1", "padma-hall", "9:00 AM", "9:45 AM",
        "The exhibition opens with addresses by the organisers and a tour of the halls.", live=True,
        topics=["Welcome"], speakers=[speaker(100), speaker(101)])
    add("special-events", "Ministerial Round Table", "day-1", "meghna-hall", "5:00 PM", "6:00 PM",
        "Policy makers discuss the roadmap for a digital economy.", recorded=True,
        topics=["Policy"], speakers=[speaker(102)])
    add("special-events", "Innovation Awards", "day-2", "padma-hall", "5:00 PM", "6:30 PM",
        "The year's best products and start-ups receive their awards.",
        topics=["Awards"], speakers=[speaker(103)])
    add("special-events", "Closing Ceremony", "day-3", "padma-hall", "5:00 PM", "5:45 PM",
        "Highlights of the three days and a look at next year's exhibition.",
        topics=["Closing"], speakers=[speaker(104)])

    t = 0
    for d in (1, 2, 3):
        for room_title, room_slug in ROOMS:
            for start, end in SLOTS:
                topic = WEBINAR_TOPICS[t]
                live = d == 1 and start == "10:00 AM"
                recorded = (t % 4) == 3
                spk = [speaker(speaker_no), speaker(speaker_no + 1)] if t % 3 == 0 else [speaker(speaker_no)]
                speaker_no += len(spk)
                add("webinars", topic, f"day-{d}", room_slug, start, end,
                    f"{topic}: a talk in {room_title}, with questions from the audience.",
                    live=live, recorded=recorded,
                    topics=[topic, "Digital Bangladesh"] if t % 2 == 0 else [topic], speakers=spk)
                t += 1

    concerts = [("Folk Fusion Night", "Baul and folk songs meet electronic beats."),
                ("Band Music Evening", "Popular rock bands play their classics."),
                ("Classical Ragas Live", "An evening of classical ragas on sitar and tabla.")]
    for d, (title, short) in enumerate(concerts, start=1):
        add("concert", title, f"day-{d}", "", "7:00 PM", "9:00 PM", short, live=d == 1,
            topics=["Music"], speakers=[speaker(110 + d)])
    return {"days": days, "rooms": rooms, "events": out}


def branding():
    zones = []
    for title, slug in CATEGORIES[:7]:
        zone = {"title": title, "slug": slug}
        for i in range(1, 6):
            zone[f"branding_image_{i}"] = f"/media/art/branding/{slug}-{i}.png"
        zones.append(zone)
    exterior = {f"branding_image_{i}": f"/media/art/branding/exterior-{i}.png" for i in range(1, 5)}
    tovan = {f"branding_image_{i}": f"/media/art/branding/tovan-zone-{i}.png" for i in range(1, 4)}
    return {"zones": zones, "exterior": exterior, "tovan_corner": tovan}


# Two-letter code, name, dialling code, and a simple flag: bands in order (top to bottom, or
# left to right for "v"), optionally a disc, a Nordic cross, or a centred cross.
def h(*c):
    return {"bands": "horizontal", "colors": list(c)}


def v(*c):
    return {"bands": "vertical", "colors": list(c)}


def disc(field, dot, offset=0.0):
    return {"bands": "horizontal", "colors": [field], "disc": dot, "disc_offset": offset}


def nordic(field, cross):
    return {"bands": "horizontal", "colors": [field], "nordic_cross": cross}


def plus(field, cross):
    return {"bands": "horizontal", "colors": [field], "centre_cross": cross}


R, W, B, G, Y, K = "#CE1126", "#FFFFFF", "#0033A0", "#009A44", "#FCD116", "#000000"
COUNTRIES = [
    ("BD", "Bangladesh", "+880", disc("#006A4E", "#F42A41", -0.1)),
    ("IN", "India", "+91", h("#FF9933", W, "#138808")),
    ("PK", "Pakistan", "+92", v(W, "#01411C", "#01411C", "#01411C")),
    ("NP", "Nepal", "+977", h("#DC143C", "#003893")),
    ("BT", "Bhutan", "+975", h("#FFD520", "#FF4E12")),
    ("LK", "Sri Lanka", "+94", v("#FFBE29", "#8D2029", "#8D2029")),
    ("MV", "Maldives", "+960", disc("#D21034", "#007E3A")),
    ("MM", "Myanmar", "+95", h("#FECB00", "#34B233", "#EA2839")),
    ("CN", "China", "+86", h("#EE1C25")),
    ("JP", "Japan", "+81", disc(W, "#BC002D")),
    ("KR", "South Korea", "+82", disc(W, "#CD2E3A")),
    ("TH", "Thailand", "+66", h("#A51931", W, "#2D2A4A", "#2D2A4A", W, "#A51931")),
    ("VN", "Vietnam", "+84", disc("#DA251D", "#FFFF00")),
    ("MY", "Malaysia", "+60", h("#CC0001", W, "#CC0001", W, "#CC0001", W)),
    ("SG", "Singapore", "+65", h("#EF3340", W)),
    ("ID", "Indonesia", "+62", h("#CE1126", W)),
    ("PH", "Philippines", "+63", h("#0038A8", "#CE1126")),
    ("KH", "Cambodia", "+855", h("#032EA1", "#E00025", "#E00025", "#032EA1")),
    ("LA", "Laos", "+856", h("#CE1126", "#002868", "#002868", "#CE1126")),
    ("AF", "Afghanistan", "+93", v(K, R, G)),
    ("AE", "United Arab Emirates", "+971", h("#00732F", W, K)),
    ("SA", "Saudi Arabia", "+966", h("#006C35")),
    ("QA", "Qatar", "+974", v(W, "#8A1538", "#8A1538", "#8A1538")),
    ("KW", "Kuwait", "+965", h("#007A3D", W, "#CE1126")),
    ("BH", "Bahrain", "+973", v(W, "#CE1126", "#CE1126")),
    ("OM", "Oman", "+968", h(W, "#DB161B", "#008000")),
    ("IR", "Iran", "+98", h("#239F40", W, "#DA0000")),
    ("IQ", "Iraq", "+964", h("#CE1126", W, K)),
    ("TR", "Turkey", "+90", disc("#E30A17", W, -0.15)),
    ("IL", "Israel", "+972", h(W, "#0038B8", W, W, "#0038B8", W)),
    ("JO", "Jordan", "+962", h(K, W, "#007A3D")),
    ("LB", "Lebanon", "+961", h("#ED1C24", W, W, "#ED1C24")),
    ("EG", "Egypt", "+20", h("#CE1126", W, K)),
    ("MA", "Morocco", "+212", h("#C1272D")),
    ("DZ", "Algeria", "+213", v("#006233", W)),
    ("TN", "Tunisia", "+216", disc("#E70013", W)),
    ("NG", "Nigeria", "+234", v("#008751", W, "#008751")),
    ("GH", "Ghana", "+233", h("#CE1126", "#FCD116", "#006B3F")),
    ("KE", "Kenya", "+254", h(K, "#BB0000", "#006600")),
    ("ET", "Ethiopia", "+251", h("#078930", "#FCDD09", "#DA121A")),
    ("TZ", "Tanzania", "+255", h("#1EB53A", K, "#00A3DD")),
    ("UG", "Uganda", "+256", h(K, "#FCDC04", "#D90000", K, "#FCDC04", "#D90000")),
    ("RW", "Rwanda", "+250", h("#00A1DE", "#00A1DE", "#FAD201", "#20603D")),
    ("ZA", "South Africa", "+27", h("#E03C31", "#007749", "#001489")),
    ("SN", "Senegal", "+221", v("#00853F", "#FDEF42", "#E31B23")),
    ("CI", "Cote d'Ivoire", "+225", v("#F77F00", W, "#009E60")),
    ("CM", "Cameroon", "+237", v("#007A5E", "#CE1126", "#FCD116")),
    ("ML", "Mali", "+223", v("#14B53A", "#FCD116", "#CE1126")),
    ("GB", "United Kingdom", "+44", plus("#012169", "#C8102E")),
    ("IE", "Ireland", "+353", v("#169B62", W, "#FF883E")),
    ("FR", "France", "+33", v("#0055A4", W, "#EF4135")),
    ("DE", "Germany", "+49", h(K, "#DD0000", "#FFCE00")),
    ("IT", "Italy", "+39", v("#009246", W, "#CE2B37")),
    ("ES", "Spain", "+34", h("#AA151B", "#F1BF00", "#F1BF00", "#AA151B")),
    ("PT", "Portugal", "+351", v("#006600", "#FF0000", "#FF0000")),
    ("NL", "Netherlands", "+31", h("#AE1C28", W, "#21468B")),
    ("BE", "Belgium", "+32", v(K, "#FDDA24", "#EF3340")),
    ("LU", "Luxembourg", "+352", h("#EF3340", W, "#00A3E0")),
    ("CH", "Switzerland", "+41", plus("#DA291C", W)),
    ("AT", "Austria", "+43", h("#ED2939", W, "#ED2939")),
    ("DK", "Denmark", "+45", nordic("#C8102E", W)),
    ("SE", "Sweden", "+46", nordic("#006AA7", "#FECC00")),
    ("NO", "Norway", "+47", nordic("#BA0C2F", "#00205B")),
    ("FI", "Finland", "+358", nordic(W, "#002F6C")),
    ("IS", "Iceland", "+354", nordic("#02529C", "#DC1E35")),
    ("PL", "Poland", "+48", h(W, "#DC143C")),
    ("CZ", "Czech Republic", "+420", h(W, "#D7141A")),
    ("HU", "Hungary", "+36", h("#CE2939", W, "#477050")),
    ("RO", "Romania", "+40", v("#002B7F", "#FCD116", "#CE1126")),
    ("BG", "Bulgaria", "+359", h(W, "#00966E", "#D62612")),
    ("GR", "Greece", "+30", h("#0D5EAF", W, "#0D5EAF", W, "#0D5EAF", W, "#0D5EAF", W, "#0D5EAF")),
    ("UA", "Ukraine", "+380", h("#0057B7", "#FFD700")),
    ("RU", "Russia", "+7", h(W, "#0039A6", "#D52B1E")),
    ("EE", "Estonia", "+372", h("#0072CE", K, W)),
    ("LV", "Latvia", "+371", h("#9E3039", "#9E3039", W, "#9E3039", "#9E3039")),
    ("LT", "Lithuania", "+370", h("#FDB913", "#006A44", "#C1272D")),
    ("US", "United States", "+1", h("#B22234", W, "#B22234", W, "#B22234", W, "#B22234")),
    ("CA", "Canada", "+1", v("#FF0000", W, W, "#FF0000")),
    ("MX", "Mexico", "+52", v("#006847", W, "#CE1126")),
    ("BR", "Brazil", "+55", disc("#009C3B", "#002776")),
    ("AR", "Argentina", "+54", h("#74ACDF", W, "#74ACDF")),
    ("CL", "Chile", "+56", h(W, "#D52B1E")),
    ("CO", "Colombia", "+57", h("#FCD116", "#FCD116", "#003893", "#CE1126")),
    ("PE", "Peru", "+51", v("#D91023", W, "#D91023")),
    ("AU", "Australia", "+61", h("#00008B")),
    ("NZ", "New Zealand", "+64", h("#00247D")),
]


def countries():
    return [{"code": c, "name": n, "dial_code": d, "flag": f} for c, n, d, f in COUNTRIES]


def visitors():
    return [
        {"name": "Demo Visitor", "dial_code": "+880", "phone_number": "01711000000",
         "email": "visitor@expo.example.com", "gender": "male", "age": 29},
        {"name": "Second Visitor", "dial_code": "+880", "phone_number": "01811000000",
         "email": "second.visitor@expo.example.com", "gender": "female", "age": 34},
        {"name": "Third Visitor", "dial_code": "+880", "phone_number": "01911000000",
         "email": "third.visitor@expo.example.com", "gender": "male", "age": 41},
    ]


def main():
    ROOT.mkdir(parents=True, exist_ok=True)
    write("categories.json", categories())
    write("exhibitors.json", exhibitors())
    write("events.json", events())
    write("branding.json", branding())
    write("countries.json", countries())
    write("visitors.json", visitors())


if __name__ == "__main__":
    main()
